/*
 * Runs hsdig-sessions on the command-line arguments and returns its exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/hsdig-sessions/SessionsTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return hsdig::tools::runSessionsTool(args, std::cout, std::cerr);
}
