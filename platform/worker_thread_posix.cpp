// platform: worker threads on POSIX. A new thread starts with the signal mask of the thread
// that creates it: every signal is blocked around its creation, so that it starts with all
// of them blocked and the process's signals are taken by the other threads.
#include <signal.h>

#include "platform/worker_thread.h"

namespace platform {

std::thread start_worker_thread(std::function<void()> work) {
  sigset_t every_signal, before;
  sigfillset(&every_signal);
  pthread_sigmask(SIG_BLOCK, &every_signal, &before);
  std::thread worker;
  try {
    worker = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return worker;
}

}  // namespace platform
