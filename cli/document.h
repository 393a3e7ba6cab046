// cli: the document a conversion reads, and the model it comes from. Without
// --freeze-mirror and --skip-hidden it is the model itself; with either option it is the
// transform's copy of the model, in an unnamed scratch file, which the conversion reads as
// it would read the model. Unless the warnings are to be left out (-q without an option),
// the transform reads the model through, telling the warnings as it finds them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/byte_source.h"
#include "platform/text_file.h"
#include "transform/transform.h"

namespace cli {

// The model's file read as stored, from its start, as a byte source.
class ModelFile final : public platform::ByteSource {
 public:
  explicit ModelFile(platform::TextFile* file) : file_(file) {}
  std::size_t read(char* out, std::size_t capacity) override;
  bool restart() override;
  int error() const override;

 private:
  platform::TextFile* file_;
};

struct Document {
  enum class Failure {
    kNone,
    kScratchFile,   // the copy's scratch file could not be made or written
    kNotRead,       // the model could not be read to its end
    kNotReadAgain,  // the model could not be read again from its start
  };

  Document() = default;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;

  // Open for reading from its start; none after a failure.
  platform::OwnedTextFile file;
  bool is_copy = false;
  Failure failure = Failure::kNone;
  int error = platform::kNoFileError;  // kNotRead, kNotReadAgain: the system's reason

  // The model's line that line `line` of the document comes from; a line past the end of a
  // copy follows the model's line of the copy's last one. For a copy the model is read
  // again from its start, as far as that line.
  std::int64_t model_line(std::int64_t line);

  // The model, kept open while the document is a copy, for model_line.
  platform::OwnedTextFile model;
  transform::Options options;
};

// Reads `model`, open and not yet read, as `options` ask. `notices`, when not null, is told
// what the SURF file will lack as the transform finds it; without it and without an option
// the model is handed on unread. An interrupt while the model is read ends the program as
// during a conversion, with `interrupt_message` on standard error.
Document prepare_document(platform::OwnedTextFile model, const transform::Options& options,
                          transform::NoticeSink* notices, const char* interrupt_message);

}  // namespace cli
