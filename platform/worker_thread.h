// platform: a thread that works beside the program's own, for a reader that wants its bytes
// made ahead. No interrupt ever reaches it: interrupts go to the program's own threads, so
// that the interrupt guard's rules (platform/conversion_guard.h), holding interrupts back
// included, stay as they are.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// Starts `work` on a new thread.
std::thread start_worker_thread(std::function<void()> work);

}  // namespace platform
