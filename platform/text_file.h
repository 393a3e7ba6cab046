// platform: text-mode files, the only way the converter opens files.
//
// Writing stores each line feed as carriage return + line feed. Reading drops every
// carriage return and ends the input at the first byte 26 (Ctrl-Z). Both directions are
// buffered, since most of the converter reads and writes one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/growing_buffer.h"

namespace platform {

// Bytes read or written in one system call once the file's buffer has its full size: it
// starts at kFirstBufferSize and takes this size once that is filled.
inline constexpr std::size_t kTextFileBufferSize = 1024 * 1024;
inline constexpr int kEndOfText = -1;
inline constexpr unsigned char kCarriageReturn = 13;
inline constexpr unsigned char kEndOfFileMark = 26;

enum class TextMode { kRead, kWrite };

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on Windows.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Why a file call failed: the system's error code (errno on POSIX, GetLastError on Windows)
// or one of the layer's own reasons below; kNoFileError when none is known.
inline constexpr int kNoFileError = 0;
// A name that open_owned_text_file refuses for reading: it exists, but holds no regular file (a
// FIFO, a device).
inline constexpr int kNotRegularFileError = -1;
// A name that cannot be a file's: empty, or holding a NUL byte.
inline constexpr int kInvalidNameError = -2;
// A link that another user put in a directory that everyone may write (a sticky one, such as
// /tmp), which is not followed: only a link of the user's own, or of the directory's owner,
// is.
inline constexpr int kForeignLinkError = -3;

// The reason in words, for a user: "No such file or directory". Empty for kNoFileError.
std::string file_error_text(int error);

struct TextFile {
  NativeFile native = kNoFile;
  TextMode mode = TextMode::kRead;
  bool private_file = false;     // made by create_private_text_file: it can be read back
  bool at_end = false;           // reading: end of input or a byte 26 has been met
  bool write_failed = false;     // writing: a write to the disk did not complete
  bool bare_line_feeds = false;  // writing: "\n" stored as it is (keep_bare_line_feeds)
  int error = kNoFileError;      // the reason of the first write or rewind on it that failed
  std::size_t pos = 0;           // reading: next byte in buf; writing: bytes held in buf
  std::size_t len = 0;           // reading: bytes held in buf
  std::size_t text_end = 0;      // reading: buf from pos up to here holds no CR and no byte 26
  std::size_t read_window = kTextFileBufferSize;  // reading: bytes taken from the system at once
  // Had at the first read or write, so that a file opened and never used takes none; it
  // takes its full size when a write fills it or a read fills it whole.
  GrowingBuffer buf{kFirstBufferSize, kTextFileBufferSize};
};

// Creates `name` anew, never through a link: whatever stands under the name (a file, a link,
// a FIFO) is removed first, unless it is a directory, which makes this fail. The file is then
// created exclusively without following links, so that anything put under the name in
// between makes it fail too. Only its owner may read or write it: mode 0600 on POSIX (less
// what the file creation mask takes away), on Windows a security descriptor that admits the
// owner alone. It is open for writing, and is read back and written again through the same
// handle (start_reading_text_file, start_writing_text_file_anew), so that nothing put under
// its name later is ever read or written. Returns nullptr on failure, and then stores its
// reason in *error unless that is nullptr.
TextFile* create_private_text_file(std::string_view name, int* error = nullptr);

// A file of create_private_text_file: writes out what it holds (a failure shows in
// flush_text_file and close_text_file) and goes back to its start for reading. False when the
// file is no such file or the system cannot go back to its start.
[[nodiscard]] bool start_reading_text_file(TextFile* file);

// A file of create_private_text_file: empties it and writes anew from its start; what was
// held for writing is dropped and earlier write failures are forgotten. False when the file
// is no such file or cannot be emptied.
[[nodiscard]] bool start_writing_text_file_anew(TextFile* file);

// A file open for reading goes back to its start and is read again through the same handle,
// as if just opened, so that nothing put under its name meanwhile is read. False when it is
// no file open for reading or the system cannot go back to its start (the reason is then in
// its error).
[[nodiscard]] bool read_text_file_again(TextFile* file);

// A text file open for reading over `native`, a file the platform layer opened itself (a
// scratch file), read on from the system's position in it; closing the text file closes
// `native`. nullptr for kNoFile.
TextFile* text_file_for_reading(NativeFile native);

// Flushes (when writing) and closes; nullptr is allowed. Returns false when the file was
// written and some of its bytes did not reach the disk, and then stores the reason of the
// first failure in *error unless that is nullptr.
bool close_text_file(TextFile* file, int* error = nullptr);

// Writes out what a file open for writing holds; false when some of its bytes, now or
// earlier, did not reach the disk.
bool flush_text_file(TextFile* file);

// From now on at most `bytes` (1 at least, kTextFileBufferSize at most) are taken from the
// system at a time, so that every view of peek_text and read_text_block ends there: a test
// reads through a window of one byte to see what every edge of a buffer does.
void set_read_window(TextFile* file, std::size_t bytes);

// Next character of a file open for reading, 0..255, or kEndOfText.
int read_text_char(TextFile* file);

// The next characters of a file open for reading as text reading would give them, as
// many as its buffer holds in a row (at least one): no carriage return among them, and
// none after a byte 26. Empty at the end of the text. The view stays valid until the
// next operation on the file.
std::string_view peek_text(TextFile* file);

// The next bytes of a file open for reading exactly as they stand, carriage returns and
// byte 26 among them, as many as its buffer holds in a row (at least one); empty at the end
// of the file or once text reading has met its end. consume_text marks them as read. For a
// reader that drops carriage returns and stops at byte 26 itself, in longer runs than
// peek_text gives where every line ends with a carriage return.
std::string_view peek_bytes(TextFile* file);

// Marks the first `count` characters of the last peek_text view as read.
void consume_text(TextFile* file, std::size_t count);

// Up to `count` bytes of a file open for reading, exactly as they stand on disk: no
// carriage return is dropped and a byte 26 ends nothing. Text reading goes on after the
// last byte taken. Returns how many bytes were stored, fewer than `count` only where the
// file ends (0 once text reading has met its end).
std::size_t read_raw_bytes(TextFile* file, char* out, std::size_t count);

// peek_text and consume_text of the whole view at once: the next characters, as many as
// the buffer holds in a row. Empty at the end of the text; valid until the next read.
std::string_view read_text_block(TextFile* file);

// Appends text to a file open for writing, each "\n" stored as CR LF.
void write_text(TextFile* file, std::string_view text);

// A file of create_private_text_file that only this program reads back: from now on each
// "\n" is stored as it is, which reading gives back alike, and the file is read back in
// blocks of many lines instead of one block per line.
void keep_bare_line_feeds(TextFile* file);

// Appends text that is already in its stored form (its line ends CR LF) as it is.
void write_stored_text(TextFile* file, std::string_view text);

// A file open for writing: what it holds and what was written to it are dropped, and it is
// written anew from its start. False when the system cannot empty it.
[[nodiscard]] bool empty_text_file(TextFile* file);

// Owns an open text file, or none, and closes it when it goes; close() closes it sooner and
// says whether what was written reached the disk. Moving hands the file on.
class OwnedTextFile {
 public:
  OwnedTextFile() = default;
  explicit OwnedTextFile(TextFile* file) : file_(file) {}
  ~OwnedTextFile() { discard(); }
  OwnedTextFile(OwnedTextFile&& other) noexcept : file_(other.release()) {}
  OwnedTextFile& operator=(OwnedTextFile&& other) noexcept {
    if (this != &other) {
      discard();
      file_ = other.release();
    }
    return *this;
  }
  OwnedTextFile(const OwnedTextFile&) = delete;
  OwnedTextFile& operator=(const OwnedTextFile&) = delete;

  TextFile* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the file (none is fine); false when bytes written to it did not reach the disk.
  [[nodiscard]] bool close(int* error = nullptr) {
    bool written = close_text_file(file_, error);
    file_ = nullptr;
    return written;
  }
  // Closes the file where nothing depends on the result: a file only read, or one
  // given up after a failure.
  void discard() { static_cast<void>(close()); }
  // Gives the file up to a caller that closes it itself.
  TextFile* release() {
    TextFile* file = file_;
    file_ = nullptr;
    return file;
  }

 private:
  TextFile* file_ = nullptr;
};

// A text file over a handle that the system layer of another module has opened (an output
// file made beside its name): it owns the handle from now on and closes it when it is closed.
// nullptr for kNoFile, and, with the handle closed, when there is no memory for it.
TextFile* adopt_native_file(NativeFile native, TextMode mode);

// Opens `name` in the current directory. kRead opens an existing regular file (not a
// directory, FIFO or device); kWrite creates the file or empties an existing one (a
// directory, or a FIFO nobody reads, fails). Neither ever waits for a peer.
// A name holding a NUL byte is never opened. None on failure, and then its reason is stored
// in *error unless that is nullptr.
OwnedTextFile open_owned_text_file(std::string_view name, TextMode mode, int* error = nullptr);

// Removes a file by name; never a directory. The result is ignored by every caller.
void remove_file(std::string_view name);

// True when anything exists under `name` (a file of any kind, a directory, a dangling link).
bool name_exists(std::string_view name);

// True when `name` is a directory itself (not a link to one).
bool names_directory(std::string_view name);

// True when `name` exists and denotes the file that `open_file` has open.
bool names_open_file(const TextFile* open_file, std::string_view name);

}  // namespace platform
