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

namespace srfview {

constexpr std::size_t kMaxWorkers = 16;

// How many threads to spread work over: the system's count, 1 to kMaxWorkers.
inline std::size_t worker_count() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
}

// Part `part` of `parts` of the range [0, count).
inline std::pair<std::size_t, std::size_t> share(std::size_t count, std::size_t part,
                                                 std::size_t parts) {
  return {count * part / parts, count * (part + 1) / parts};
}

// Runs task(i) for each i in [0, count), each on a thread of its own, and waits for all of
// them; throws the first exception one of them threw.
template <typename Task>
void run_parallel(std::size_t count, const Task& task) {
  if (count == 1) {
    task(0);
    return;
  }
  std::vector<std::exception_ptr> failures(count);
  auto run_one = [&task, &failures](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back(run_one, i);
    } catch (const std::system_error&) {
      run_one(i);
    }
  }
  for (std::thread& thread : threads)
    thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure)
      std::rethrow_exception(failure);
  }
}

}  // namespace srfview
