// cli: the model, or its copy, made ready for the conversion.
#include "cli/document.h"

#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/conversion_guard.h"
#include "platform/scratch_file.h"

namespace cli {
namespace {

constexpr std::size_t kCopyBlock = 256 * 1024;

bool changes_the_model(const transform::Options& options) {
  return options.freeze_mirror || options.skip_hidden;
}

// While the transform reads the model, an interrupt ends the program as during a conversion;
// it has no file of its own to remove.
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

// The model itself: the transform only tells the notices, and the model is read again for
// the conversion.
Document notices_of(platform::OwnedTextFile model, const transform::Options& options,
                    transform::NoticeSink* notices, const char* interrupt_message) {
  Document document;
  if (notices != nullptr) {
    GuardedReading guard(interrupt_message);
    ModelFile source(model.get());
    transform::TransformedSource transformed(source, options, notices);
    transformed.read_to_end();
    if (!platform::restart_reading_text_file(model.get())) {
      document.failure = Document::Failure::kNotReadAgain;
      document.error = model.get()->error;
      return document;
    }
  }
  document.file = std::move(model);
  return document;
}

// The copy: written to a scratch file, then read back through its handle. The model stays
// open for the lines of failures.
Document copy_of(platform::OwnedTextFile model, const transform::Options& options,
                 transform::NoticeSink* notices, const char* interrupt_message) {
  Document document;
  document.is_copy = true;
  document.options = options;
  platform::ScratchFile copy;
  if (!copy.open()) {
    document.failure = Document::Failure::kScratchFile;
    return document;
  }
  bool whole = false;
  {
    GuardedReading guard(interrupt_message);
    ModelFile source(model.get());
    transform::TransformedSource transformed(source, options, notices);
    std::vector<char> block(kCopyBlock);
    for (std::size_t n = transformed.read(block.data(), block.size()); n > 0;
         n = transformed.read(block.data(), block.size()))
      copy.write(std::string_view(block.data(), n));
    whole = transformed.error() == platform::kNoFileError;
    if (!whole && !transformed.scratch_failed()) {
      document.failure = Document::Failure::kNotRead;
      document.error = transformed.error();
      return document;
    }
  }
  if (whole)
    document.file = copy.hand_over_for_reading();
  if (!document.file)
    document.failure = Document::Failure::kScratchFile;
  document.model = std::move(model);
  return document;
}

}  // namespace

std::size_t ModelFile::read(char* out, std::size_t capacity) {
  return platform::read_raw_bytes(file_, out, capacity);
}

bool ModelFile::restart() {
  return platform::restart_reading_text_file(file_);
}

int ModelFile::error() const {
  return file_->error;
}

std::int64_t Document::model_line(std::int64_t line) {
  if (!is_copy || line <= 0 || !model)
    return line;
  ModelFile source(model.get());
  return transform::user_line_of(source, options, line);
}

Document prepare_document(platform::OwnedTextFile model, const transform::Options& options,
                          transform::NoticeSink* notices, const char* interrupt_message) {
  if (changes_the_model(options))
    return copy_of(std::move(model), options, notices, interrupt_message);
  return notices_of(std::move(model), options, notices, interrupt_message);
}

}  // namespace cli
