// platform: worker threads on Windows, where the console's interrupts come on a thread of
// the system's own and no other thread is interrupted.
#include "platform/worker_thread.h"

namespace platform {

std::thread start_worker_thread(std::function<void()> work) {
  return std::thread(std::move(work));
}

}  // namespace platform
