// transform: the transformed document as a byte source, made ahead on a worker thread or
// as it is read, and the line lookup that reads the model again.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/worker_thread.h"
#include "transform/transform.h"
#include "transform/transformer.h"

namespace transform {
namespace {

// Blocks made ahead of the reader, at most.
constexpr std::size_t kBlocksAhead = 2;

// The notices found, kept for their turn.
class NoticeList final : public NoticeSink {
 public:
  void notice(const Notice& notice) override { found.push_back(notice); }
  std::vector<Notice> found;
};

}  // namespace

// Passes on, on the walk's own thread, the notices of the steps that no earlier reading of
// the model took: a reading after a restart takes the same steps again, and gives notices
// only past the furthest step an earlier one took.
class TransformedSource::OnceOnly final : public NoticeSink {
 public:
  OnceOnly(NoticeSink* to, std::int64_t given) : to_(to), given_(given) {}
  void notice(const Notice& notice) override {
    if (to_ != nullptr && walk_ != nullptr && walk_->steps() > given_)
      to_->notice(notice);
  }
  void follow(const Transformer* walk) { walk_ = walk; }

 private:
  NoticeSink* to_;
  std::int64_t given_;
  const Transformer* walk_ = nullptr;
};

// The walk on a worker thread, a few blocks ahead of the reader. What waited, held, the walk
// lends to the reader, who reads it where it is held while the walk goes on: so the two
// work side by side also where the walk holds a chunk long and then gives it all at once.
class TransformedSource::Ahead {
 public:
  Ahead(platform::ByteSource& model, const Options& options, NoticeSink* notices,
        std::int64_t given_steps)
      : model_(model), options_(options), notices_(notices), given_steps_(given_steps) {
    spare_.reserve(kBlocksAhead);
  }
  ~Ahead() { stop(); }
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // Starts the worker; false when no thread can be started.
  bool start() {
    try {
      worker_ = platform::start_worker_thread([this] { work(); });
    } catch (const std::system_error&) {
      return false;
    }
    started_ = true;
    return true;
  }
  bool started() const { return started_; }

  std::size_t read(char* out, std::size_t capacity) {
    for (;;) {
      if (piece_ < current_.pieces.size()) {
        std::size_t n = read_piece(out, capacity);
        if (n > 0 || scratch_failed_)
          return n;
        continue;
      }
      if (current_.last)
        return 0;
      next_block();
    }
  }

  // Stops the worker where it is, giving back what it lent; the steps whose notices the
  // reader has been given.
  std::int64_t stop() {
    if (worker_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (; queued_ > 0; --queued_) {
          give_back(blocks_[first_], 0);
          blocks_[first_] = Block{};
          first_ = (first_ + 1) % kBlocksAhead;
        }
      }
      give_back(current_, piece_);
      current_.pieces.clear();
      room_.notify_all();
      worker_.join();
    }
    return current_.steps;
  }

  bool scratch_failed() const { return scratch_failed_ || current_.scratch_failed; }
  int model_error() const { return current_.model_error; }
  bool changed() const { return current_.changed; }

 private:
  struct Block {
    std::vector<Output::Piece> pieces;
    std::vector<Notice> notices;  // found before these pieces were made
    std::int64_t steps = 0;       // the walk's steps when they were made
    bool last = false;
    bool scratch_failed = false;
    int model_error = platform::kNoFileError;
    bool changed = false;
  };

  static void give_back(Block& block, std::size_t from) {
    for (std::size_t k = from; k < block.pieces.size(); ++k) {
      if (block.pieces[k].held != nullptr)
        block.pieces[k].held->give_back();
    }
  }

  // On the worker thread. Nothing it does when memory runs out asks for more: the failure
  // waits, in its place, for the reader.
  void work() {
    NoticeList found;
    std::optional<OnceOnly> once;
    std::optional<Transformer> walk;
    try {
      once.emplace(notices_ != nullptr ? &found : nullptr, given_steps_);
      walk.emplace(model_, options_, &*once, nullptr, true);
      once->follow(&*walk);
      bool more = true;
      while (more) {
        walk->produce();
        Block block;
        block.pieces.reserve(Output::kMostPieces);
        walk->take_pieces(block.pieces, spare_bytes());
        block.notices.swap(found.found);
        block.scratch_failed = walk->scratch_failed();
        block.model_error = walk->model_error();
        block.changed = walk->changed();
        block.last = walk->finished() || walk->scratch_failed();
        more = !block.last;
        block.steps = walk->steps();
        if (!put(std::move(block)))
          more = false;
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
      }
      made_.notify_one();
    }
    // The reader reads what was lent where it is held: the walk waits for it before it goes,
    // having given back what it never handed over.
    if (walk) {
      walk->give_back_unsent();
      walk->wait_until_given_back();
    }
  }

  // Room for bytes that an earlier block had, so that the bytes are made in room that has
  // its size already.
  std::string spare_bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty())
      return {};
    std::string bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
  }

  // False when the reader stops the worker: what the block lent is given back.
  bool put(Block block) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return stopping_ || queued_ < kBlocksAhead; });
    if (stopping_) {
      give_back(block, 0);
      return false;
    }
    blocks_[(first_ + queued_) % kBlocksAhead] = std::move(block);
    ++queued_;
    lock.unlock();
    made_.notify_one();
    return true;
  }

  // On the reader's thread: the next block, its notices given first.
  void next_block() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      made_.wait(lock, [this] { return queued_ > 0 || failure_; });
      if (queued_ == 0) {
        current_ = Block{};
        current_.last = true;
        std::rethrow_exception(std::exchange(failure_, nullptr));
      }
      for (Output::Piece& piece : current_.pieces) {
        if (spare_.size() < spare_.capacity() && piece.bytes.capacity() > 0)
          spare_.push_back(std::move(piece.bytes));
      }
      current_ = std::move(blocks_[first_]);
      blocks_[first_] = Block{};
      first_ = (first_ + 1) % kBlocksAhead;
      --queued_;
    }
    room_.notify_one();
    piece_ = 0;
    taken_ = 0;
    if (notices_ != nullptr) {
      for (const Notice& notice : current_.notices)
        notices_->notice(notice);
    }
    if (current_.scratch_failed) {
      give_back(current_, 0);
      current_.pieces.clear();
    }
  }

  // Up to `capacity` bytes of the current piece, the next piece taken when it is read;
  // 0 when a lent piece cannot be read (the scratch file failed) or has been read.
  std::size_t read_piece(char* out, std::size_t capacity) {
    Output::Piece& piece = current_.pieces[piece_];
    std::string_view bytes;
    if (piece.held == nullptr) {
      bytes = std::string_view(piece.bytes).substr(taken_);
    } else {
      bytes = piece.held->view_lent(taken_, lent_block_);
      if (bytes.empty() && taken_ < piece.held->size())
        scratch_failed_ = true;
    }
    std::size_t n = std::min(capacity, bytes.size());
    std::copy_n(bytes.data(), n, out);
    taken_ += n;
    if (n == bytes.size() &&
        (piece.held == nullptr || taken_ >= piece.held->size() || scratch_failed_)) {
      if (piece.held != nullptr)
        piece.held->give_back();
      ++piece_;
      taken_ = 0;
    }
    return n;
  }

  platform::ByteSource& model_;
  Options options_;
  NoticeSink* notices_;
  std::int64_t given_steps_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable made_;  // a block has been made
  std::condition_variable room_;  // a block has been taken, or the worker is to stop
  // The blocks made and not yet taken: queued_ of them from first_ on, in a ring.
  std::array<Block, kBlocksAhead> blocks_;
  std::size_t first_ = 0;
  std::size_t queued_ = 0;
  std::exception_ptr failure_;      // what ended the worker, for the reader after the blocks
  std::vector<std::string> spare_;  // the room of blocks read
  bool started_ = false;
  bool stopping_ = false;
  // The reader's.
  Block current_;
  std::size_t piece_ = 0;    // the piece being read
  std::uint64_t taken_ = 0;  // of that piece
  std::vector<char> lent_block_;
  bool scratch_failed_ = false;
};

TransformedSource::TransformedSource(platform::ByteSource& model, const Options& options,
                                     NoticeSink* notices, LineOrigins* origins, Making making)
    : model_(model),
      options_(options),
      origins_(origins),
      making_(origins == nullptr ? making : Making::kAsRead),
      notices_to_(notices) {
  begin_reading();
}

TransformedSource::~TransformedSource() = default;

void TransformedSource::begin_reading() {
  if (making_ == Making::kAhead) {
    ahead_ = std::make_unique<Ahead>(model_, options_, notices_to_, given_steps_);
    return;
  }
  read_here();
}

void TransformedSource::read_here() {
  notices_ = std::make_unique<OnceOnly>(notices_to_, given_steps_);
  transformer_ = std::make_unique<Transformer>(model_, options_, notices_.get(), origins_, false);
  notices_->follow(transformer_.get());
}

void TransformedSource::end_reading() {
  if (ahead_) {
    given_steps_ = std::max(given_steps_, ahead_->stop());
    ahead_.reset();
  }
  if (transformer_) {
    given_steps_ = std::max(given_steps_, transformer_->steps());
    transformer_.reset();
    notices_.reset();
  }
}

std::size_t TransformedSource::read(char* out, std::size_t capacity) {
  if (capacity == 0)
    return 0;
  if (ahead_ && !ahead_->started() && !ahead_->start()) {
    ahead_.reset();
    read_here();
  }
  if (ahead_)
    return ahead_->read(out, capacity);
  if (!transformer_)
    return 0;
  for (;;) {
    if (transformer_->scratch_failed())
      return 0;
    std::size_t n = transformer_->take(out, capacity);
    if (n > 0)
      return n;
    if (transformer_->finished())
      return 0;
    transformer_->produce();
  }
}

bool TransformedSource::restart() {
  end_reading();
  if (!model_.restart()) {
    restart_error_ = model_.error();
    return false;
  }
  restart_error_ = platform::kNoFileError;
  begin_reading();
  return true;
}

int TransformedSource::error() const {
  if (scratch_failed())
    return kScratchFileError;
  if (ahead_)
    return ahead_->model_error();
  if (transformer_)
    return transformer_->model_error();
  return restart_error_;
}

bool TransformedSource::read_to_end() {
  std::unique_ptr<char[]> dropped(new char[kOutputBlock]);
  while (read(dropped.get(), kOutputBlock) > 0) {
  }
  return error() == platform::kNoFileError;
}

bool TransformedSource::scratch_failed() const {
  if (ahead_)
    return ahead_->scratch_failed();
  return transformer_ && transformer_->scratch_failed();
}

bool TransformedSource::changed() const {
  if (ahead_)
    return ahead_->changed();
  return transformer_ && transformer_->changed();
}

namespace {

// The origin of one line of the transformed document, and of the last line so far.
class OriginOfLine : public LineOrigins {
 public:
  explicit OriginOfLine(std::int64_t line) : line_(line) {}
  void line_from(std::int64_t line, std::int64_t user_line) override {
    if (line == line_)
      origin_ = user_line;
    last_line_ = line;
    last_origin_ = user_line;
  }
  // The line's origin is known for good once a later line has begun.
  bool known() const { return last_line_ > line_; }
  std::int64_t origin() const {
    if (line_ <= last_line_)
      return origin_;
    return last_line_ > 0 ? last_origin_ + (line_ - last_line_) : line_;
  }

 private:
  std::int64_t line_;
  std::int64_t origin_ = 0;
  std::int64_t last_line_ = 0;
  std::int64_t last_origin_ = 0;
};

}  // namespace

std::int64_t user_line_of(platform::ByteSource& model, const Options& options, std::int64_t line) {
  if (line <= 0 || !model.restart())
    return 0;
  OriginOfLine origin(line);
  TransformedSource again(model, options, nullptr, &origin);
  std::unique_ptr<char[]> dropped(new char[kOutputBlock]);
  while (!origin.known() && again.read(dropped.get(), kOutputBlock) > 0) {
  }
  if (again.error() != platform::kNoFileError)
    return 0;
  return origin.origin();
}

}  // namespace transform
