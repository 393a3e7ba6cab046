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

void Output::then_held(HeldBytes& held, std::int64_t first_line) {
  if (lends_) {
    from(first_line, 1);
    queue_.push_back({.kind = KeptBack::Kind::kLend, .held = &held});
  } else {
    then(write_held(held, first_line));
  }
}

void Output::then_copies(HeldCopies& copies) {
  if (lends_)
    queue_.push_back({.kind = KeptBack::Kind::kLend, .held = &copies.bytes()});
  else
    then(write_copies(copies));
}

// Nothing here asks for memory once the bytes are lent (pieces_ has its room): a loan is
// never lost.
void Output::lend(HeldBytes& held) {
  if (held.size() == 0)
    return;
  if (taken_ < pending_.size()) {
    if (taken_ > 0)
      pending_.erase(0, taken_);
    pieces_.push_back({.bytes = std::move(pending_)});
  }
  pending_.clear();
  taken_ = 0;
  if (held.lend())  // a failure shows in the held bytes
    pieces_.push_back({.held = &held});
}

void Output::take_pieces(std::vector<Piece>& into, std::string spare) {
  for (Piece& piece : pieces_)
    into.push_back(std::move(piece));
  pieces_.clear();
  if (taken_ < pending_.size()) {
    if (taken_ > 0)
      pending_.erase(0, taken_);
    into.push_back({.bytes = std::move(pending_)});
  }
  spare.clear();
  pending_ = std::move(spare);
  taken_ = 0;
}

void Output::drop_all() {
  drop_kept_back();
  for (Piece& piece : pieces_) {
    if (piece.held != nullptr)
      piece.held->give_back();
  }
  pieces_.clear();
  pending_.clear();
  taken_ = 0;
}

Producer Output::write_held(HeldBytes& held, std::int64_t first_line) {
  from(first_line, 1);
  HeldReader reader(held, 0);
  for (std::string_view block = reader.next(); !block.empty(); block = reader.next()) {
    write(block);
    co_await room();
  }
}

// The copies as held; each line from its user's line where the origins are told.
Producer Output::write_copies(HeldCopies& copies) {
  HeldReader reader(copies.bytes(), 0);
  if (!copies.tracks_lines()) {
    for (std::string_view block = reader.next(); !block.empty(); block = reader.next()) {
      write(block);
      co_await room();
    }
    co_return;
  }
  std::string_view block;
  std::int64_t first = 0, lines = 0;
  for (std::uint64_t k = 0; copies.run(k, first, lines); ++k) {
    from(first, 1);
    while (lines > 0) {
      if (block.empty())
        block = reader.next();
      if (block.empty())
        co_return;
      std::size_t end = 0;
      while (lines > 0 && end < block.size()) {
        std::size_t line_feed = block.find('\n', end);
        end = line_feed == std::string_view::npos ? block.size() : line_feed + 1;
        if (line_feed != std::string_view::npos)
          --lines;
      }
      write(block.substr(0, end));
      block.remove_prefix(end);
      co_await room();
    }
  }
  for (block = block.empty() ? reader.next() : block; !block.empty(); block = reader.next()) {
    write(block);  // binary copies: no lines of their own
    co_await room();
  }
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
      case KeptBack::Kind::kLend:
        lend(*front.held);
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
