// srfview: work spread over threads, with any exception a thread throws (such as
// std::bad_alloc) thrown again in the thread that waits for it. Where the system gives no
// more threads, the work runs on the calling thread instead.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace srfview {

// Work that runs on a thread of its own while the caller goes on.
class Background {
 public:
  explicit Background(std::function<void()> work) : work_(std::move(work)) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      run();
    }
  }
  ~Background() {
    if (thread_.joinable())
      thread_.join();
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Waits for the work to end; throws what it threw.
  void wait() {
    if (thread_.joinable())
      thread_.join();
    if (failure_)
      std::rethrow_exception(failure_);
  }

 private:
  void run() {
    try {
      work_();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::function<void()> work_;
  std::exception_ptr failure_;
  std::thread thread_;
};

// Runs task(i) for each i in [0, count), each on a thread of its own, and waits for all of
// them; throws the first exception one of them threw.
template <typename Task>
void run_parallel(std::size_t count, const Task& task) {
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
