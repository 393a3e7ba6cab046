// platform (POSIX): the command-line arguments, which are bytes already.
#include "platform/arguments.h"

namespace platform {

std::vector<Argument> program_arguments(int argc, char** argv) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back({argv[i], true});
  return arguments;
}

}  // namespace platform
