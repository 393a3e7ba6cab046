// cli: the document a conversion reads. Without --freeze-mirror and --skip-hidden it is the
// model itself, read once more from its start after the transform has looked it through for
// what the SURF file will lack; with either option it is the transform's copy of the model,
// in an unnamed scratch file.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "transform/transform.h"

namespace cli {

struct Document {
  enum class Failure {
    kNone,
    kScratchFile,   // the copy's scratch file could not be made or written
    kNotReadAgain,  // the model could not be read again from its start
  };

  // Open for reading from its start; none after a failure.
  platform::OwnedTextFile file;
  // The notices and, for a copy, the map from its lines back to the model's.
  transform::Result transform;
  bool is_copy = false;
  Failure failure = Failure::kNone;
  int error = platform::kNoFileError;  // kNotReadAgain: the system's reason

  // The model's line that line `line` of the document comes from; a line past the end of a
  // copy follows the model's line of the copy's last one.
  std::int64_t model_line(std::int64_t line) const;
};

// Reads `model`, open and not yet read, through the transform of `options`.
Document prepare_document(platform::OwnedTextFile model, const transform::Options& options);

}  // namespace cli
