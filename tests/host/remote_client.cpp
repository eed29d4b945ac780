// A client process of the host tests: opens a client session of the host
// serving RESOURCE through the library's Client and loops until killed,
// printing "ok N" after every round.
//
//   remote_client RESOURCE control   takes control; each round configures,
//                                    acquires and fetches 4 Mi samples
//   remote_client RESOURCE observe   observes; each round fetches the
//                                    host's last acquisition, 4 Mi samples
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/IviWrapper.h"

namespace {

constexpr ViInt32 kSamples = 1 << 22;

void require(ViStatus status, const char* what) {
  if (status < 0) {
    std::printf("failed %s %d\n", what, status);
    std::fflush(stdout);
    _exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "control") != 0 && std::strcmp(argv[2], "observe") != 0)) {
    std::fprintf(stderr, "usage: remote_client RESOURCE control|observe\n");
    return 2;
  }
  const bool control = std::strcmp(argv[2], "control") == 0;
  ViSession vi = 0;
  require(hsdig::IviWrapper(0).specificDriverNew("hsdig", "Simulate=1", &vi, 1), "session");
  hsdig::client::Client client;
  hsdig::client::ClientManager::instance().addClient(vi, argv[1], client);
  require(hsdigRemote_RequestPrivilege(vi, control ? 2 : 1), "privilege");
  std::vector<ViInt16> samples(kSamples);
  hsdigWfmInfo info{};
  for (long round = 1;; ++round) {
    if (control) {
      require(hsdigRemote_ConfigureVertical(vi, "0", 2.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE),
              "configure");
      require(hsdigRemote_ConfigureHorizontalTiming(vi, 100.0e6, kSamples, 50.0, 1, VI_TRUE),
              "timing");
      require(hsdigRemote_InitiateAcquisition(vi), "initiate");
    }
    require(hsdigRemote_FetchBinary16(vi, "0", 10.0, kSamples, samples.data(), &info), "fetch");
    std::printf("ok %ld\n", round);
    std::fflush(stdout);
  }
}
