// platform (POSIX): the command-line arguments and the names typed, which are bytes already.
#include "platform/arguments.h"

namespace platform {

std::vector<Argument> program_arguments(int argc, char** argv) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back({argv[i]});
  return arguments;
}

std::string file_name_from_text(std::string_view text) {
  return std::string(text);
}

}  // namespace platform
