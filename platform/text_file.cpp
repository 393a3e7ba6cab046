// platform: text-mode files over the system's binary file calls (system_file.h).
#include "platform/text_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/system_file.h"

namespace platform {
namespace {

bool valid_name(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

// Keeps the reason of the first failure on the file.
void note_error(TextFile* file) {
  if (file->error == kNoFileError)
    file->error = system_file::last_error();
}

void flush_buffer(TextFile* file) {
  if (file->pos > 0 && !system_file::write_all(file->native, file->buf.data(), file->pos)) {
    file->write_failed = true;
    note_error(file);
  }
  file->pos = 0;
}

// Writing: room for at least one more byte in a buffer that is full (or not had yet). Below
// its full size the buffer grows, keeping what it holds; at its full size it is written out.
void make_room(TextFile* file) {
  if (file->buf.at_full_size())
    flush_buffer(file);
  else
    file->buf.grow(file->pos);
}

void store_error(int* error, int reason) {
  if (error != nullptr)
    *error = reason;
}

void put_byte(TextFile* file, char c) {
  if (file->pos == file->buf.size())
    make_room(file);
  file->buf.data()[file->pos++] = c;
}

// Reading, with nothing left in the buffer: the next bytes from the system. The buffer grows
// first when the last read filled it whole (or when it is not had yet).
bool fill_buffer(TextFile* file) {
  if (file->len == file->buf.size())
    file->buf.grow(0);
  std::size_t wanted = std::min(file->read_window, file->buf.size());
  long n = system_file::read_some(file->native, file->buf.data(), wanted);
  if (n <= 0)
    return false;
  file->pos = 0;
  file->len = static_cast<std::size_t>(n);
  file->text_end = 0;
  return true;
}

// The buffer holds nothing and the file is used in `mode` from its start, as if just opened.
void start_afresh(TextFile* file, TextMode mode) {
  file->mode = mode;
  file->at_end = false;
  file->pos = 0;
  file->len = 0;
  file->text_end = 0;
}

// A text file over the file that `open` gives: the text file is had first, so that a file is
// never made on disk that no text file then holds (which no clean-up would know of) when
// memory runs out; its buffer comes with its first read or write. nullptr when the system
// did not open it.
template <typename Open>
TextFile* text_file_from(Open open, TextMode mode) {
  std::unique_ptr<TextFile> file(new TextFile);
  file->native = open();
  if (file->native == kNoFile)
    return nullptr;
  file->mode = mode;
  return file.release();
}

}  // namespace

OwnedTextFile open_owned_text_file(std::string_view name, TextMode mode, int* error) {
  if (!valid_name(name)) {
    store_error(error, kInvalidNameError);
    return {};
  }
  int reason = kNoFileError;
  TextFile* file = text_file_from([&] { return system_file::open_file(name, mode, reason); }, mode);
  if (file == nullptr)
    store_error(error, reason);
  return OwnedTextFile(file);
}

TextFile* adopt_native_file(NativeFile native, TextMode mode) {
  if (native == kNoFile)
    return nullptr;
  auto* file = new (std::nothrow) TextFile;
  if (file == nullptr) {
    system_file::close_file(native);
    return nullptr;
  }
  file->native = native;
  file->mode = mode;
  return file;
}

TextFile* create_private_text_file(std::string_view name, int* error) {
  if (!valid_name(name)) {
    store_error(error, kInvalidNameError);
    return nullptr;
  }
  int reason = kNoFileError;
  TextFile* file =
      text_file_from([&] { return system_file::create_private(name, reason); }, TextMode::kWrite);
  if (file == nullptr) {
    store_error(error, reason);
    return nullptr;
  }
  file->private_file = true;
  return file;
}

std::string file_error_text(int error) {
  switch (error) {
    case kNoFileError:
      return "";
    case kNotRegularFileError:
      return "not a regular file";
    case kInvalidNameError:
      return "not a valid file name";
    case kForeignLinkError:
      return "a link of another user in a directory that everyone may write, which is not "
             "followed";
    default:
      return system_file::system_error_text(error);
  }
}

bool start_reading_text_file(TextFile* file) {
  if (file == nullptr || !file->private_file)
    return false;
  if (file->mode == TextMode::kWrite)
    flush_buffer(file);
  start_afresh(file, TextMode::kRead);
  if (system_file::rewind_file(file->native))
    return true;
  note_error(file);
  return false;
}

bool start_writing_text_file_anew(TextFile* file) {
  if (file == nullptr || !file->private_file)
    return false;
  start_afresh(file, TextMode::kWrite);
  file->write_failed = false;
  file->error = kNoFileError;
  if (system_file::empty_file(file->native))
    return true;
  note_error(file);
  return false;
}

bool read_text_file_again(TextFile* file) {
  if (file == nullptr || file->mode != TextMode::kRead)
    return false;
  start_afresh(file, TextMode::kRead);
  if (system_file::rewind_file(file->native))
    return true;
  note_error(file);
  return false;
}

TextFile* text_file_for_reading(NativeFile native) {
  return adopt_native_file(native, TextMode::kRead);
}

bool close_text_file(TextFile* file, int* error) {
  if (file == nullptr)
    return true;
  if (file->mode == TextMode::kWrite)
    flush_buffer(file);
  bool ok = !file->write_failed;
  if (!system_file::close_file(file->native) && file->mode == TextMode::kWrite) {
    ok = false;
    note_error(file);
  }
  if (!ok)
    store_error(error, file->error);
  delete file;
  return ok;
}

bool flush_text_file(TextFile* file) {
  flush_buffer(file);
  return !file->write_failed;
}

void set_read_window(TextFile* file, std::size_t bytes) {
  if (file != nullptr)
    file->read_window = std::clamp<std::size_t>(bytes, 1, kTextFileBufferSize);
}

int read_text_char(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return kEndOfText;
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return kEndOfText;
    }
    auto c = static_cast<unsigned char>(file->buf.data()[file->pos++]);
    if (c == kCarriageReturn)
      continue;
    if (c == kEndOfFileMark) {
      file->at_end = true;
      return kEndOfText;
    }
    return c;
  }
}

std::string_view peek_text(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return {};
    if (file->pos < file->text_end)
      return {file->buf.data() + file->pos, file->text_end - file->pos};
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return {};
    }
    auto c = static_cast<unsigned char>(file->buf.data()[file->pos]);
    if (c == kCarriageReturn) {
      ++file->pos;
      continue;
    }
    if (c == kEndOfFileMark) {
      file->at_end = true;
      return {};
    }
    const char* from = file->buf.data() + file->pos;
    std::size_t held = file->len - file->pos;
    const void* cr = std::memchr(from, kCarriageReturn, held);
    std::size_t end =
        cr == nullptr ? held : static_cast<std::size_t>(static_cast<const char*>(cr) - from);
    const void* mark = std::memchr(from, kEndOfFileMark, end);
    if (mark != nullptr)
      end = static_cast<std::size_t>(static_cast<const char*>(mark) - from);
    file->text_end = file->pos + end;
  }
}

std::string_view peek_bytes(TextFile* file) {
  if (file->at_end)
    return {};
  if (file->pos == file->len && !fill_buffer(file)) {
    file->at_end = true;
    return {};
  }
  return {file->buf.data() + file->pos, file->len - file->pos};
}

void consume_text(TextFile* file, std::size_t count) {
  file->pos += count;
}

std::string_view read_text_block(TextFile* file) {
  std::string_view block = peek_text(file);
  consume_text(file, block.size());
  return block;
}

std::size_t read_raw_bytes(TextFile* file, char* out, std::size_t count) {
  std::size_t stored = 0;
  while (stored < count && !file->at_end) {
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      break;
    }
    std::size_t take = std::min(count - stored, file->len - file->pos);
    std::memcpy(out + stored, file->buf.data() + file->pos, take);
    file->pos += take;
    stored += take;
  }
  return stored;
}

// Bytes this many or more are written out at once, after what the buffer holds, rather than
// copied into it.
constexpr std::size_t kDirectWrite = kTextFileBufferSize / 4;

// Copies a run of bytes without line feeds into the buffer, flushing as it fills; a large
// run goes out at once.
void put_bytes(TextFile* file, std::string_view bytes) {
  if (bytes.size() >= kDirectWrite) {
    flush_buffer(file);
    if (!system_file::write_all(file->native, bytes.data(), bytes.size())) {
      file->write_failed = true;
      note_error(file);
    }
    return;
  }
  while (!bytes.empty()) {
    if (file->pos == file->buf.size())
      make_room(file);
    std::size_t take = std::min(bytes.size(), file->buf.size() - file->pos);
    std::memcpy(file->buf.data() + file->pos, bytes.data(), take);
    file->pos += take;
    bytes.remove_prefix(take);
  }
}

void write_text(TextFile* file, std::string_view text) {
  if (file->bare_line_feeds) {
    put_bytes(file, text);
    return;
  }
  for (;;) {
    std::size_t line_feed = text.find('\n');
    if (line_feed == std::string_view::npos) {
      put_bytes(file, text);
      return;
    }
    put_bytes(file, text.substr(0, line_feed));
    put_byte(file, static_cast<char>(kCarriageReturn));
    put_byte(file, '\n');
    text.remove_prefix(line_feed + 1);
  }
}

void keep_bare_line_feeds(TextFile* file) {
  if (file != nullptr && file->private_file)
    file->bare_line_feeds = true;
}

void write_stored_text(TextFile* file, std::string_view text) {
  put_bytes(file, text);
}

bool empty_text_file(TextFile* file) {
  if (file == nullptr || file->mode != TextMode::kWrite)
    return false;
  start_afresh(file, TextMode::kWrite);
  file->write_failed = false;
  return system_file::empty_file(file->native);
}

void remove_file(std::string_view name) {
  if (valid_name(name))
    system_file::remove_name(name);
}

bool name_exists(std::string_view name) {
  return valid_name(name) && system_file::name_exists(name);
}

bool names_directory(std::string_view name) {
  return valid_name(name) && system_file::names_directory(name);
}

bool names_open_file(const TextFile* open_file, std::string_view name) {
  return open_file != nullptr && valid_name(name) &&
         system_file::names_file(open_file->native, name);
}

}  // namespace platform
