// srfview: work spread over threads, with any exception a thread throws (such as
// std::bad_alloc) thrown again in the thread that waits for it. Where the system gives no
// more threads, the work runs on the calling thread instead. The results never depend on
// how many threads there are, nor on the order in which tasks run.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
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

// Threads kept to run tasks side by side. A run wakes them rather than starting threads,
// so that it costs a wake-up, and each goes on where the system last ran it. They are
// started at the first run that needs them. A run from within one of their own tasks, or
// while another thread runs them, runs its tasks on the calling thread alone.
class Workers {
 public:
  // Up to `threads` threads in all, the calling thread of each run among them; 0 for one
  // per processor the program may run on.
  explicit Workers(std::size_t threads = 0) : wanted_(worker_count(threads)) {}
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_)
      helper.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // How many threads a run may use.
  std::size_t threads() const { return wanted_; }

  // Runs task(i) for each i in [0, count) (thread t of those it uses runs the tasks t,
  // t + threads, ...) and waits for all of them; throws the first exception a task threw.
  template <typename Task>
  void run(std::size_t count, const Task& task) {
    std::size_t shares = std::min(wanted_, count);
    bool idle = false;
    if (shares <= 1 || !running_.compare_exchange_strong(idle, true)) {
      for (std::size_t i = 0; i < count; ++i)
        task(i);
      return;
    }
    struct Release {
      std::atomic<bool>& running;
      ~Release() { running = false; }
    } release{running_};
    shares = std::min(shares, start_helpers(shares - 1) + 1);
    if (shares <= 1) {
      for (std::size_t i = 0; i < count; ++i)
        task(i);
      return;
    }
    std::vector<std::exception_ptr> failures(shares);
    std::function<void(std::size_t)> share = [&](std::size_t t) {
      try {
        for (std::size_t i = t; i < count; i += shares)
          task(i);
      } catch (...) {
        failures[t] = std::current_exception();
      }
    };
    run_shares(shares, share);
    for (const std::exception_ptr& failure : failures) {
      if (failure)
        std::rethrow_exception(failure);
    }
  }

 private:
  // Starts helpers until `count` run, or the system gives no more threads; how many run.
  std::size_t start_helpers(std::size_t count) {
    while (helpers_.size() < count) {
      std::size_t index = helpers_.size();
      try {
        helpers_.emplace_back([this, index] { help(index + 1); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return helpers_.size();
  }

  // Share 0 on the calling thread, the others on helpers.
  void run_shares(std::size_t shares, const std::function<void(std::size_t)>& share) {
    {
      std::lock_guard lock(mutex_);
      share_ = &share;
      shares_ = shares;
      waiting_for_ = shares - 1;
      ++round_;
    }
    wake_.notify_all();
    share(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return waiting_for_ == 0; });
    share_ = nullptr;
  }

  // A helper's life: share `index` of each round that has one for it.
  void help(std::size_t index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_)
        return;
      seen = round_;
      if (index >= shares_)
        continue;
      const std::function<void(std::size_t)>& share = *share_;
      lock.unlock();
      share(index);
      lock.lock();
      if (--waiting_for_ == 0)
        done_.notify_one();
    }
  }

  const std::size_t wanted_;
  std::atomic<bool> running_{false};  // a run is under way
  std::vector<std::thread> helpers_;
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* share_ = nullptr;
  std::size_t shares_ = 0;
  std::size_t waiting_for_ = 0;  // helpers whose share of the round is not done
  std::uint64_t round_ = 0;
  bool stopping_ = false;
};

// A thread kept to run one task at a time beside the thread that starts it, which goes on
// with its own work and later waits for it. It is started with the first task; where the
// system gives no thread, a task runs at its start, on the calling thread.
class Beside {
 public:
  Beside() = default;
  ~Beside() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
      thread_.join();
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  // Whether a task was started and not yet waited for.
  bool busy() const { return started_; }

  // Starts `task`; the one before must have been waited for.
  void start(std::function<void()> task) {
    started_ = true;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { serve(); });
      } catch (const std::system_error&) {
        run_here(task);
        return;
      }
    }
    {
      std::lock_guard lock(mutex_);
      task_ = std::move(task);
      done_ = false;
    }
    wake_.notify_all();
  }

  // Waits for the task started last, if any, and throws what it threw.
  void wait() {
    if (!started_)
      return;
    started_ = false;
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [this] { return done_; });
    }
    if (failure_)
      std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void run_here(const std::function<void()>& task) {
    try {
      task();
    } catch (...) {
      failure_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    done_ = true;
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || task_ != nullptr; });
      if (task_ == nullptr)
        return;  // stopping, with nothing left to run
      std::function<void()> task = std::exchange(task_, nullptr);
      lock.unlock();
      try {
        task();
      } catch (...) {
        failure_ = std::current_exception();
      }
      lock.lock();
      done_ = true;
      finished_.notify_all();
    }
  }

  std::thread thread_;
  bool started_ = false;  // touched by the starting thread alone
  std::mutex mutex_;      // guards what follows
  std::condition_variable wake_, finished_;
  std::function<void()> task_;
  bool done_ = true;
  bool stopping_ = false;
  std::exception_ptr failure_;  // written by the task's thread before done_, read after
};

}  // namespace srfview
