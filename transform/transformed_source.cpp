// transform: the transformed document as a byte source, and the line lookup that reads the
// model again.
#include <algorithm>
#include <utility>
#include <vector>

#include "transform/transform.h"
#include "transform/transformer.h"

namespace transform {

// Passes on the notices of the lines that no earlier reading of the model got to: a reading
// after a restart takes the same steps again, and gives notices only past the furthest step
// an earlier one took.
class TransformedSource::OnceOnly : public NoticeSink {
 public:
  explicit OnceOnly(NoticeSink* to) : to_(to) {}
  void notice(const Notice& notice) override {
    if (to_ != nullptr && walk_ != nullptr && walk_->steps() > given_)
      to_->notice(notice);
  }
  // `walk` reads the model from its start from now on.
  void follow(const Transformer* walk) {
    if (walk_ != nullptr)
      given_ = std::max(given_, walk_->steps());
    walk_ = walk;
  }

 private:
  NoticeSink* to_;
  const Transformer* walk_ = nullptr;
  std::int64_t given_ = 0;
};

TransformedSource::TransformedSource(platform::ByteSource& model, const Options& options,
                                     NoticeSink* notices, LineOrigins* origins)
    : model_(model),
      options_(options),
      origins_(origins),
      notices_(std::make_unique<OnceOnly>(notices)),
      transformer_(std::make_unique<Transformer>(model, options, notices_.get(), origins)) {
  notices_->follow(transformer_.get());
}

TransformedSource::~TransformedSource() = default;

std::size_t TransformedSource::read(char* out, std::size_t capacity) {
  if (!transformer_ || capacity == 0)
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
  notices_->follow(nullptr);
  transformer_.reset();
  if (!model_.restart()) {
    restart_error_ = model_.error();
    return false;
  }
  restart_error_ = platform::kNoFileError;
  transformer_ = std::make_unique<Transformer>(model_, options_, notices_.get(), origins_);
  notices_->follow(transformer_.get());
  return true;
}

int TransformedSource::error() const {
  if (!transformer_)
    return restart_error_;
  if (transformer_->scratch_failed())
    return kScratchFileError;
  return transformer_->model_error();
}

bool TransformedSource::read_to_end() {
  std::vector<char> dropped(kOutputBlock);
  while (read(dropped.data(), dropped.size()) > 0) {
  }
  return error() == platform::kNoFileError;
}

bool TransformedSource::scratch_failed() const {
  return transformer_ && transformer_->scratch_failed();
}

bool TransformedSource::changed() const {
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
  std::vector<char> dropped(kOutputBlock);
  while (!origin.known() && again.read(dropped.data(), dropped.size()) > 0) {
  }
  if (again.error() != platform::kNoFileError)
    return 0;
  return origin.origin();
}

}  // namespace transform
