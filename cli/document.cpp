// cli: the model, through the transform or as it is, for the conversion.
#include "cli/document.h"

#include <utility>

#include "platform/console.h"
#include "platform/conversion_guard.h"

namespace cli {
namespace {

bool changes_the_model(const transform::Options& options) {
  return options.freeze_mirror || options.skip_hidden;
}

// Copies of frozen mirrors are made ahead, on a worker thread; a walk that only looks at the
// lines it passes on is cheaper done in the reader's own reads.
transform::Making making_for(const transform::Options& options) {
  return options.freeze_mirror ? transform::Making::kAhead : transform::Making::kAsRead;
}

// A byte source that the conversion holds while it runs, lent by the document that keeps
// the source itself for after it.
class Lent final : public platform::ByteSource {
 public:
  explicit Lent(platform::ByteSource& source) : source_(source) {}
  std::size_t read(char* out, std::size_t capacity) override { return source_.read(out, capacity); }
  bool restart() override { return source_.restart(); }
  int error() const override { return source_.error(); }

 private:
  platform::ByteSource& source_;
};

// While the transform reads on after the conversion, an interrupt ends the program as
// during a conversion; there is no file of its own to remove.
class GuardedReading {
 public:
  explicit GuardedReading(const char* message) {
    platform::begin_guarded_conversion(files_, message, platform::ConsoleStream::kError);
  }
  ~GuardedReading() { platform::end_guarded_conversion(); }
  GuardedReading(const GuardedReading&) = delete;
  GuardedReading& operator=(const GuardedReading&) = delete;

 private:
  platform::GuardedFiles files_;
};

}  // namespace

Document::Document(platform::OwnedTextFile model, const transform::Options& options,
                   transform::NoticeSink* notices)
    : model_(std::move(model)), options_(options) {
  // What was looked at of the model before (its code page) is read again, from its start. A
  // model that cannot go back there reads as one that cannot be read: its first read fails.
  model_.restart();
  if (notices != nullptr || changes_the_model(options))
    transformed_ = std::make_unique<transform::TransformedSource>(model_, options, notices, nullptr,
                                                                  making_for(options));
}

convert::Model Document::for_conversion(std::string_view name) {
  platform::ByteSource& bytes =
      transformed_ ? static_cast<platform::ByteSource&>(*transformed_) : model_;
  return convert::Model{
      .bytes = std::make_unique<Lent>(bytes), .name = name, .file = model_.file()};
}

void Document::read_to_end(const char* interrupt_message) {
  if (!transformed_)
    return;
  GuardedReading guard(interrupt_message);
  transformed_->read_to_end();
}

void Document::tell_notices_first(const char* interrupt_message) {
  if (!transformed_)
    return;
  {
    GuardedReading guard(interrupt_message);
    transformed_->read_to_end();
  }
  // A model that cannot go back to its start fails the conversion's first read.
  static_cast<void>(transformed_->restart());
}

bool Document::scratch_failed() const {
  return transformed_ && transformed_->scratch_failed();
}

std::int64_t Document::model_line(std::int64_t line) {
  if (!transformed_ || !changes_the_model(options_) || line <= 0)
    return line;
  // The transform's reading ends first: the model is read again from its start.
  transformed_.reset();
  return transform::user_line_of(model_, options_, line);
}

}  // namespace cli
