// cli: the command line, a front end over the one conversion entry point: each model of the
// arguments converted in turn, one line for each on standard output or standard error.
#pragma once

#include <vector>

#include "platform/arguments.h"

namespace cli {

inline constexpr int kExitConverted = 0;  // every model converted (or --help, --version)
inline constexpr int kExitUsage = 1;      // a usage error: nothing converted
inline constexpr int kExitFailed = 2;     // at least one model failed, the others converted

// Runs the command line of `arguments` (at least one) and returns the exit status.
int run_command_line(const std::vector<platform::Argument>& arguments);

}  // namespace cli
