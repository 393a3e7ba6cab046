// platform: a document's bytes read from its open file, as stored.
#pragma once

#include <cstddef>

#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace platform {

// Reads the file straight into the reader's buffer, one system call a read; a second
// reading goes back to the file's start through the same handle.
class FileSource final : public ByteSource {
 public:
  // A file open for reading and not yet read.
  explicit FileSource(OwnedTextFile file) : file_(std::move(file)) {}

  std::size_t read(char* out, std::size_t capacity) override;
  bool restart() override;
  int error() const override { return error_; }

  // The open file, for a caller that asks which file it is.
  const TextFile* file() const { return file_.get(); }

 private:
  OwnedTextFile file_;
  int error_ = kNoFileError;
};

}  // namespace platform
