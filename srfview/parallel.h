// srfview: work spread over threads, with any exception a thread throws (such as
// std::bad_alloc) thrown again in the thread that waits for it. Where the system gives no
// more threads, the work runs on the calling thread instead. The results never depend on
// how many threads there are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "srfview/system.h"

namespace srfview {

constexpr std::size_t kMaxWorkers = 16;

// How many threads to spread work over: `wanted`, or when it is 0 as many as the processors
// the program may run on; 1 to kMaxWorkers.
inline std::size_t worker_count(std::size_t wanted = 0) {
  std::size_t count = wanted == 0 ? system::processors_available() : wanted;
  return std::clamp<std::size_t>(count, 1, kMaxWorkers);
}

// Part `part` of `parts` of the range [0, count).
inline std::pair<std::size_t, std::size_t> share(std::size_t count, std::size_t part,
                                                 std::size_t parts) {
  return {count * part / parts, count * (part + 1) / parts};
}

// Runs task(i) for each i in [0, count) on up to `threads` threads, the calling thread among
// them (thread t runs the tasks t, t + threads, ...), and waits for all of them; throws the
// first exception a task threw. With one thread the tasks run in order on the calling thread.
template <typename Task>
void run_parallel(std::size_t count, std::size_t threads, const Task& task) {
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      task(i);
    return;
  }
  std::vector<std::exception_ptr> failures(threads);
  auto run_share = [&task, &failures, count, threads](std::size_t t) {
    try {
      for (std::size_t i = t; i < count; i += threads)
        task(i);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  started.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back(run_share, t);
    } catch (const std::system_error&) {
      run_share(t);
    }
  }
  run_share(0);
  for (std::thread& thread : started)
    thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure)
      std::rethrow_exception(failure);
  }
}

}  // namespace srfview
