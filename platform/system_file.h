// platform: the system's own file calls, under the text-file layer. Each system has one
// implementation (file_posix.cpp, file_win32.cpp); text_file.cpp builds on them alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace platform::system_file {

// Result of read_some / write_some when the call failed.
inline constexpr long kFailed = -1;

// Opens `name` (never empty, never holding a NUL byte) as open_owned_text_file describes it;
// kNoFile when it cannot, with its reason in `error`.
NativeFile open_file(std::string_view name, TextMode mode, int& error);

// Creates `name` anew, private and open for reading and writing, as create_private_text_file
// describes it; kNoFile when it cannot, with its reason in `error`.
NativeFile create_private(std::string_view name, int& error);

// The system's code of the last call of this thread that failed: errno, or GetLastError.
int last_error();

// file_error_text of text_file.h for a code of the system's own.
std::string system_error_text(int error);

// A scratch file as scratch_file.h describes it, open for reading and writing; kNoFile
// when none can be made.
NativeFile open_scratch();

// Goes back to the start of the file; false when that fails.
bool rewind_file(NativeFile file);

// Empties the file and goes back to its start; false when that fails.
bool empty_file(NativeFile file);

// Reads up to `capacity` bytes: the count read, 0 at the end, kFailed on an error.
long read_some(NativeFile file, char* buffer, std::size_t capacity);

// Writes up to `length` bytes: the count written (at least 1 when it succeeds), kFailed
// when nothing could be written.
long write_some(NativeFile file, const char* bytes, std::size_t length);

// Writes all `length` bytes, as many calls of write_some as it takes; false when some of
// them could not be written.
inline bool write_all(NativeFile file, const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    long n = write_some(file, bytes + done, length - done);
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `capacity` bytes from `offset` on, without moving the file's position: the
// count read, 0 at the end, kFailed on an error.
long read_at(NativeFile file, std::uint64_t offset, char* buffer, std::size_t capacity);

// Writes all `length` bytes at `offset`; false when some of them could not be written.
bool write_at(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t length);

// Closes the file; false when the system reports a failure.
bool close_file(NativeFile file);

// remove_file, name_exists, names_directory and names_open_file of text_file.h, for valid
// names.
void remove_name(std::string_view name);
bool name_exists(std::string_view name);
bool names_directory(std::string_view name);
bool names_file(NativeFile file, std::string_view name);

}  // namespace platform::system_file
