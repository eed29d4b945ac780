// hsdig-demo: the main job, on a simulated digitizer that a host process serves.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Demo.h"

namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: hsdig-demo [--resource NAME] [--model HSD-1|HSD-2|HSD-4|HSD-8]\n"
               "                  [--frequency HZ] [--hold SECONDS] [--join]\n"
               "Opens a remote session on NAME (Dev1 by default), acquires a sine and a\n"
               "square wave, prints their measurements and a plot, shows the error text of\n"
               "a refused call, keeps the session open SECONDS more, and closes it.\n"
               "--join shares the host of a session that another process holds, as a\n"
               "second client that reads what the first sets up.\n");
}

}  // namespace

int main(int argc, char** argv) {
  hsdig::demo::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help exits at once, but only if no earlier argument has already been refused.
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    // An option that takes a value matches only when a value follows; a trailing --resource, for
    // example, falls to the unknown-argument branch and exits with 2.
    if (arg == "--resource" && i + 1 < argc) {
      options.resource = argv[++i];
    } else if (arg == "--join") {
      options.join = true;
    } else if (arg == "--model" && i + 1 < argc) {
      options.model = argv[++i];
    } else if (arg == "--hold" && i + 1 < argc) {
      char* end = nullptr;
      const long seconds = std::strtol(argv[++i], &end, 10);
      // Refuses trailing characters ("5s"), an empty or non-numeric value (end still at the
      // start), and anything outside 0 to 3600; a strtol overflow gives LONG_MAX or LONG_MIN,
      // which the range check also refuses.
      if (*end != '\0' || end == argv[i] || seconds < 0 || seconds > 3600) {
        std::fprintf(stderr, "hsdig-demo: bad hold time '%s' (0 to 3600 seconds)\n", argv[i]);
        return 2;
      }
      options.holdSeconds = static_cast<int>(seconds);
    } else if (arg == "--frequency" && i + 1 < argc) {
      char* end = nullptr;
      options.frequencyHz = std::strtod(argv[++i], &end);
      // The negated comparison also refuses NaN, since NaN > 0 is false; an empty value leaves end
      // on the terminator but yields 0, so it is refused here too.
      if (*end != '\0' || !(options.frequencyHz > 0)) {
        std::fprintf(stderr, "hsdig-demo: bad frequency '%s'\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "hsdig-demo: unknown argument '%s'\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }
  // Exit status 2 belongs to argument errors only; run itself returns 0 or 1.
  return hsdig::demo::run(options, stdout);
}
