// transform: the transformed document's bytes, what is kept back for after a producer, and
// the origins of its lines.
#include "transform/output.h"

#include <algorithm>
#include <cstring>

namespace transform {

bool Producer::resume() {
  if (!handle_ || handle_.done())
    return true;
  handle_.resume();
  return handle_.done();
}

void Producer::reset() {
  if (handle_)
    handle_.destroy();
  handle_ = {};
}

void Output::from(std::int64_t line, std::int64_t step) {
  if (keeping_back())
    queue_.push_back({.kind = KeptBack::Kind::kFrom, .line = line, .step = step});
  else
    do_from(line, step);
}

void Output::finish_line_from(std::int64_t line) {
  if (keeping_back())
    queue_.push_back({.kind = KeptBack::Kind::kFinishLineFrom, .line = line});
  else
    do_finish_line_from(line);
}

void Output::write(std::string_view bytes) {
  if (bytes.empty())
    return;
  if (keeping_back()) {
    if (!queue_.empty() && queue_.back().kind == KeptBack::Kind::kWrite)
      queue_.back().bytes.append(bytes);
    else
      queue_.push_back({.kind = KeptBack::Kind::kWrite, .bytes = std::string(bytes)});
  } else {
    do_write(bytes);
  }
}

void Output::then(Producer producer) {
  queue_.push_back({.kind = KeptBack::Kind::kProduce, .producer = std::move(producer)});
}

void Output::run_kept_back() {
  while (!queue_.empty() && !block_ready()) {
    KeptBack& front = queue_.front();
    switch (front.kind) {
      case KeptBack::Kind::kFrom:
        do_from(front.line, front.step);
        break;
      case KeptBack::Kind::kFinishLineFrom:
        do_finish_line_from(front.line);
        break;
      case KeptBack::Kind::kWrite:
        do_write(front.bytes);
        break;
      case KeptBack::Kind::kProduce: {
        running_ = true;
        bool ended = false;
        try {
          ended = front.producer.resume();
        } catch (...) {
          running_ = false;
          throw;
        }
        running_ = false;
        if (!ended)
          return;
        break;
      }
    }
    queue_.pop_front();
  }
}

std::size_t Output::take(char* out, std::size_t capacity) {
  std::size_t n = std::min(capacity, pending_.size() - taken_);
  std::memcpy(out, pending_.data() + taken_, n);
  taken_ += n;
  if (taken_ == pending_.size()) {
    pending_.clear();
    taken_ = 0;
  }
  return n;
}

void Output::take_all(std::string& into) {
  into.clear();
  if (taken_ > 0)
    pending_.erase(0, taken_);
  taken_ = 0;
  into.swap(pending_);
}

void Output::do_from(std::int64_t line, std::int64_t step) {
  user_line_ = line;
  step_ = step;
}

void Output::do_finish_line_from(std::int64_t line) {
  if (origins_ != nullptr && !at_line_start_)
    origins_->line_from(lines_, line);
  do_from(line, 1);
}

void Output::do_write(std::string_view bytes) {
  if (taken_ > 0 && taken_ >= pending_.size() / 2) {
    pending_.erase(0, taken_);
    taken_ = 0;
  }
  pending_.append(bytes);
  if (origins_ != nullptr)
    tell_line_starts(bytes);
}

void Output::tell_line_starts(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (at_line_start_) {
      origins_->line_from(++lines_, user_line_);
      at_line_start_ = false;
    }
    std::size_t line_feed = bytes.find('\n', pos);
    if (line_feed == std::string_view::npos)
      return;
    user_line_ += step_;
    at_line_start_ = true;
    pos = line_feed + 1;
  }
}

}  // namespace transform
