// A client process of the session-open tests: opens RESOURCE with OPTIONS
// through the library, then runs one command per line of standard input and
// answers each with one line on standard output:
//   configure  "configure <status>"  (ConfigureVertical on channel 0)
//   rate       "rate <status>"       (SampleRate)
//   control    "control <status>"    (RequestPrivilege 3)
//   read       "read <status>"       (RequestPrivilege 1: calls without control)
//   fetch      "fetch <status>"      (waits up to 30 s for a software trigger
//                                     that never comes)
//   close      "close <status>"
// It first prints "opened <status> <handle>". With a third argument
// "closefn" it sets hsdigRemote_close as the close function before the open.
// At the end of its input it ends without closing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: open_client RESOURCE OPTIONS [closefn]\n");
    return 2;
  }
  if (argc > 3 && std::strcmp(argv[3], "closefn") == 0) {
    hsdigRemote_SetCloseFunctionPointer(reinterpret_cast<void*>(&hsdigRemote_close));
  }
  ViSession vi = 0;
  const ViStatus opened = hsdigRemote_InitWithOptions(argv[1], VI_FALSE, VI_FALSE, argv[2], &vi);
  std::printf("opened %d %u\n", opened, static_cast<unsigned>(vi));
  std::fflush(stdout);
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    const std::string command(line, std::strcspn(line, "\n"));
    ViStatus st = 0;
    if (command == "configure") {
      st = hsdigRemote_ConfigureVertical(vi, "0", 2.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE);
    } else if (command == "rate") {
      ViReal64 rate = 0;
      st = hsdigRemote_SampleRate(vi, &rate);
    } else if (command == "control") {
      st = hsdigRemote_RequestPrivilege(vi, 3);
    } else if (command == "read") {
      st = hsdigRemote_RequestPrivilege(vi, 1);
    } else if (command == "fetch") {
      st = hsdigRemote_ConfigureTriggerSoftware(vi, 0.0, 0.0);
      if (st >= 0) st = hsdigRemote_InitiateAcquisition(vi);
      if (st >= 0) {
        std::vector<ViInt16> samples(1000);
        hsdigWfmInfo info{};
        st = hsdigRemote_FetchBinary16(vi, "0", 30.0, 1000, samples.data(), &info);
      }
    } else if (command == "close") {
      st = hsdigRemote_close(vi);
    } else {
      std::printf("unknown %s\n", command.c_str());
      std::fflush(stdout);
      continue;
    }
    std::printf("%s %d\n", command.c_str(), st);
    std::fflush(stdout);
  }
  return 0;
}
