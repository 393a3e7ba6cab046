// cli: whether the program waits for a key before it ends.
#pragma once

#include <cstdint>

namespace cli {

// A console window that the system opened for the program alone (one process shares it:
// the program, as when models are dropped on its icon) closes when the program ends, before
// its result can be read; with models, the program then waits for a key. A console that
// others share (a command prompt, a script) stays, and the program never waits there, nor
// where the system has no such count (0).
bool waits_for_key(bool started_with_models, std::uint32_t console_processes);

}  // namespace cli
