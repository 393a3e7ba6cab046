// cli: the key wait of a console window of the program's own.
#include "cli/key_wait.h"

namespace cli {
namespace {

constexpr std::uint32_t kProcessesOfAnOwnConsole = 1;

}  // namespace

bool waits_for_key(bool started_with_models, std::uint32_t console_processes) {
  return started_with_models && console_processes == kProcessesOfAnOwnConsole;
}

}  // namespace cli
