// cli: the model, or its copy, made ready for the conversion.
#include "cli/document.h"

#include <utility>

#include "platform/scratch_file.h"

namespace cli {
namespace {

bool changes_the_model(const transform::Options& options) {
  return options.freeze_mirror || options.skip_hidden;
}

// The model itself: the transform only notices, and the model is read again for the
// conversion.
Document notices_of(platform::OwnedTextFile model, const transform::Options& options) {
  Document document;
  transform::TextFileSource source(model.get());
  transform::DiscardSink nowhere;
  document.transform = transform::transform_model(source, nowhere, options);
  if (!platform::read_text_file_again(model.get())) {
    document.failure = Document::Failure::kNotReadAgain;
    document.error = model.get()->error;
    return document;
  }
  document.file = std::move(model);
  return document;
}

// The copy: written to a scratch file, then read back through its handle. The model is
// closed once it has been read.
Document copy_of(platform::OwnedTextFile model, const transform::Options& options) {
  Document document;
  document.is_copy = true;
  platform::ScratchFile copy;
  if (!copy.open()) {
    document.failure = Document::Failure::kScratchFile;
    return document;
  }
  transform::TextFileSource source(model.get());
  transform::ScratchFileSink sink(copy);
  document.transform = transform::transform_model(source, sink, options);
  model.discard();
  if (document.transform.ok)
    document.file = copy.hand_over_for_reading();
  if (!document.file)
    document.failure = Document::Failure::kScratchFile;
  return document;
}

}  // namespace

std::int64_t Document::model_line(std::int64_t line) const {
  if (!is_copy || line <= 0)
    return line;
  const transform::LineMap& map = transform.line_map;
  std::int64_t last = map.lines();
  if (line > last)
    return last > 0 ? map.user_line(last) + (line - last) : line;
  return map.user_line(line);
}

Document prepare_document(platform::OwnedTextFile model, const transform::Options& options) {
  if (changes_the_model(options))
    return copy_of(std::move(model), options);
  return notices_of(std::move(model), options);
}

}  // namespace cli
