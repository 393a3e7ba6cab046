// transform: the transformed document on its way to its reader. The transform writes lines
// and hands over the writers of what may be long (a long line's rest, raw bytes) as
// producers, which write a block at a time, and what waited, held, as those held bytes; the
// reader takes the bytes as they are made. Everything written while a producer or held bytes
// wait is kept back for after them, so the bytes stay in the order they were written. An
// output that lends its held bytes hands them on as they are held, for its reader to read
// there; otherwise they are written out like the rest.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "transform/byte_sink.h"
#include "transform/held_bytes.h"
#include "transform/transform.h"

namespace transform {

// The bytes made before the reader is given them.
inline constexpr std::size_t kOutputBlock = 128 * 1024;

// A coroutine that writes to the Output a block at a time: `co_await output.room()` after
// each write waits, while a block is ready, until the reader has taken it.
class Producer {
 public:
  struct promise_type {
    Producer get_return_object() {
      return Producer(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // An exception (memory that runs out) leaves the producer ended and reaches the one who
    // resumed it.
    void unhandled_exception() { throw; }
  };

  Producer() = default;
  explicit Producer(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Producer(Producer&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Producer& operator=(Producer&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;
  ~Producer() { reset(); }

  // Runs it on until it waits or ends; true once it has ended.
  bool resume();

 private:
  void reset();
  std::coroutine_handle<promise_type> handle_;
};

class Output : public ByteSink {
 public:
  // `lends`: held bytes are lent to the reader (see take_pieces), not written out.
  Output(LineOrigins* origins, bool lends) : origins_(origins), lends_(lends) {
    pieces_.reserve(kMostPieces);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // ---- writing ----

  // The next line to begin comes from the user's line `line`; each line feed written moves
  // on by `step` (1: lines as stored, 0: all copies of one line).
  void from(std::int64_t line, std::int64_t step);
  // Like `from`, for a stored line that may end a line that copies began: that line then
  // counts as the stored one, so that every line of the user's document is still named.
  void finish_line_from(std::int64_t line);
  void write(std::string_view bytes) override;
  // `producer` writes next, before anything written after this call.
  void then(Producer producer);
  // The held bytes `held` come next, their first line from the user's line `first_line`;
  // nothing changes them until they have been written or given back.
  void then_held(HeldBytes& held, std::int64_t first_line);
  // The held copies come next, each line from its user's line.
  void then_copies(HeldCopies& copies);
  // Whether the origins of the lines are told (what is written may skip them otherwise).
  bool tells_origins() const { return origins_ != nullptr; }

  // What a producer awaits after a write: it goes on at once while no block is ready.
  struct Room {
    const Output& output;
    bool await_ready() const noexcept { return !output.block_ready(); }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  Room room() const { return Room{*this}; }

  // ---- reading ----

  bool block_ready() const { return pending_.size() - taken_ >= kOutputBlock || !pieces_.empty(); }
  // The bytes that may still be written before a block is ready.
  std::size_t room_left() const {
    return block_ready() ? 0 : kOutputBlock - (pending_.size() - taken_);
  }
  // Nothing kept back and no producer waiting.
  bool idle() const { return queue_.empty(); }
  // Runs what is kept back and the producers, in order, until a block is ready or all is
  // done.
  void run_kept_back();
  // Up to `capacity` of the bytes made, in order; how many.
  std::size_t take(char* out, std::size_t capacity);
  // What a lending output hands on: bytes it made, or held bytes lent, which the reader
  // gives back once read.
  struct Piece {
    std::string bytes = {};
    HeldBytes* held = nullptr;
  };
  // Pieces that take_pieces hands on at most: bytes, held bytes lent, bytes.
  static constexpr std::size_t kMostPieces = 3;
  // Everything made and lent, in order, after what `into` holds; the room of `spare` is
  // taken for the bytes made next.
  void take_pieces(std::vector<Piece>& into, std::string spare);
  bool has_bytes() const { return taken_ < pending_.size(); }
  // Drops every producer and everything kept back, before what they use goes.
  void drop_kept_back() { queue_.clear(); }
  // Drops those and every byte made and lent.
  void drop_all();

 private:
  // Something written while a producer waits, kept for its turn.
  struct KeptBack {
    enum class Kind { kFrom, kFinishLineFrom, kWrite, kProduce, kLend } kind;
    std::int64_t line = 0;
    std::int64_t step = 0;
    std::string bytes = {};
    Producer producer = {};
    HeldBytes* held = nullptr;
  };

  bool keeping_back() const { return !queue_.empty() && !running_; }
  void do_from(std::int64_t line, std::int64_t step);
  void do_finish_line_from(std::int64_t line);
  void do_write(std::string_view bytes);
  void tell_line_starts(std::string_view bytes);
  void lend(HeldBytes& held);
  Producer write_held(HeldBytes& held, std::int64_t first_line);
  Producer write_copies(HeldCopies& copies);

  LineOrigins* origins_;
  bool lends_;
  std::vector<Piece> pieces_;  // made and lent, before pending_
  std::string pending_;
  std::size_t taken_ = 0;
  std::deque<KeptBack> queue_;
  bool running_ = false;  // the front of the queue is being run
  // The line origins, kept only for `origins_`.
  std::int64_t lines_ = 0;
  bool at_line_start_ = true;
  std::int64_t user_line_ = 1;
  std::int64_t step_ = 1;
};

}  // namespace transform
