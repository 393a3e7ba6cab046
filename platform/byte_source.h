// platform: a document's bytes as stored, from wherever they come (a file, or a transform of
// one), for the readers that take a document whole from its start.
#pragma once

#include <cstddef>

#include "platform/text_file.h"

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes as stored: no line-end translation, and a byte 26 ends nothing.
  // 0 at the end, and after a failure (error() then says why).
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
  // Back to the first byte, for a second reading of the same bytes; false when that cannot
  // be done (error() then says why).
  virtual bool restart() = 0;
  // The system's reason for the last failed read or restart; kNoFileError when none.
  virtual int error() const = 0;
};

}  // namespace platform
