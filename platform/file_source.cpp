// platform: a document's bytes from its open file.
#include "platform/file_source.h"

#include "platform/system_file.h"

namespace platform {

std::size_t FileSource::read(char* out, std::size_t capacity) {
  if (!file_ || error_ != kNoFileError || capacity == 0)
    return 0;
  long n = system_file::read_some(file_.get()->native, out, capacity);
  if (n == system_file::kFailed) {
    error_ = system_file::last_error();
    return 0;
  }
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool FileSource::restart() {
  if (!file_)
    return false;
  error_ = kNoFileError;
  if (system_file::rewind_file(file_.get()->native))
    return true;
  error_ = system_file::last_error();
  return false;
}

}  // namespace platform
