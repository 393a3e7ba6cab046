// platform: text-mode files over the system's binary file calls (system_file.h).
#include "platform/text_file.h"

#include "platform/system_file.h"

namespace platform {
namespace {

bool valid_name(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

void flush_buffer(TextFile* file) {
  std::size_t done = 0;
  while (done < file->pos) {
    long n = system_file::write_some(file->native, file->buf + done, file->pos - done);
    if (n <= 0) {
      file->write_failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  file->pos = 0;
}

void put_byte(TextFile* file, char c) {
  if (file->pos == kTextFileBufferSize)
    flush_buffer(file);
  file->buf[file->pos++] = c;
}

bool fill_buffer(TextFile* file) {
  long n = system_file::read_some(file->native, file->buf, kTextFileBufferSize);
  if (n <= 0)
    return false;
  file->pos = 0;
  file->len = static_cast<std::size_t>(n);
  return true;
}

}  // namespace

TextFile* open_text_file(std::string_view name, TextMode mode) {
  if (!valid_name(name))
    return nullptr;
  NativeFile native = system_file::open_file(name, mode);
  if (native == kNoFile)
    return nullptr;
  auto* file = new TextFile;
  file->native = native;
  file->mode = mode;
  return file;
}

bool close_text_file(TextFile* file) {
  if (file == nullptr)
    return true;
  if (file->mode == TextMode::kWrite)
    flush_buffer(file);
  bool ok = !file->write_failed;
  if (!system_file::close_file(file->native) && file->mode == TextMode::kWrite)
    ok = false;
  delete file;
  return ok;
}

bool flush_text_file(TextFile* file) {
  flush_buffer(file);
  return !file->write_failed;
}

int read_text_char(TextFile* file) {
  for (;;) {
    if (file->at_end)
      return kEndOfText;
    if (file->pos == file->len && !fill_buffer(file)) {
      file->at_end = true;
      return kEndOfText;
    }
    auto c = static_cast<unsigned char>(file->buf[file->pos++]);
    if (c == kCarriageReturn)
      continue;
    if (c == kEndOfFileMark) {
      file->at_end = true;
      return kEndOfText;
    }
    return c;
  }
}

void write_text(TextFile* file, std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      put_byte(file, static_cast<char>(kCarriageReturn));
    put_byte(file, c);
  }
}

void remove_file(std::string_view name) {
  if (valid_name(name))
    system_file::remove_name(name);
}

bool name_exists(std::string_view name) {
  return valid_name(name) && system_file::name_exists(name);
}

bool names_open_file(const TextFile* open_file, std::string_view name) {
  return open_file != nullptr && valid_name(name) &&
         system_file::names_file(open_file->native, name);
}

}  // namespace platform
