// The command line the benchmarks share: "[--quick]" and "--help".
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

namespace hsdig::bench {

// Reads "--quick" into `quick`. Returns the exit status when the program
// should stop at once: 0 after "--help" (usage on standard output), 2 for
// anything else (the argument and the usage on standard error).
inline std::optional<int> readQuickFlag(int argc, char** argv, const char* program,
                                        const char* usage, bool& quick) {
  quick = false;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--quick") == 0) {
      quick = true;
      continue;
    }
    const bool help = std::strcmp(argv[a], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", program, argv[a]);
    std::fprintf(help ? stdout : stderr, "usage: %s [--quick]\n%s", program, usage);
    return help ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace hsdig::bench
