// hsdig-sessions: the machine-wide session table for people and scripts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace hsdig::tools {

// Runs the tool with `args` (without the program name); answers the exit
// status: 0 done, 1 the table could not be read or pruned (or is damaged),
// 2 bad usage.
int runSessionsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hsdig::tools
