// platform: message formatting and token input over the system's console calls.
#include "platform/console.h"

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstring>

#include "platform/system_console.h"

namespace platform {
namespace {

using system_console::Piece;

bool is_blank_byte(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Room for the pieces of one message gathered before they are written as one.
constexpr std::size_t kGatheredMessageBytes = 512;

// The pieces of one message on their way to the console. In the form that shows bytes as
// they are, own text and arguments are written alike, so they are gathered and written as
// one piece (bytes that do not fit go out first); in any other form each piece is written
// as it comes, since own text is converted there and arguments are not.
class MessagePieces {
 public:
  explicit MessagePieces(system_console::OutputForm form)
      : form_(form), gathering_(form == system_console::OutputForm::kBytes) {}
  MessagePieces(const MessagePieces&) = delete;
  MessagePieces& operator=(const MessagePieces&) = delete;

  void put(Piece piece, const char* text, std::size_t length) {
    if (length == 0)
      return;
    if (!gathering_) {
      system_console::write_piece(form_, piece, text, length);
      return;
    }
    if (length > kGatheredMessageBytes - length_)
      write_gathered();
    if (length > kGatheredMessageBytes) {
      system_console::write_piece(form_, Piece::kOwnText, text, length);
      return;
    }
    std::memcpy(gathered_ + length_, text, length);
    length_ += length;
  }
  void write_gathered() {
    if (length_ > 0)
      system_console::write_piece(form_, Piece::kOwnText, gathered_, length_);
    length_ = 0;
  }

 private:
  system_console::OutputForm form_;
  bool gathering_;
  char gathered_[kGatheredMessageBytes];
  std::size_t length_ = 0;
};

void write_own_text(MessagePieces& pieces, const char* text, std::size_t length) {
  pieces.put(Piece::kOwnText, text, length);
}

void write_argument(MessagePieces& pieces, const char* text, std::size_t length) {
  pieces.put(Piece::kArgument, text, length);
}

// A number as printf's conversions give it in the C locale ("%d", "%.2f": std::to_chars is
// defined to give the same characters), written as an argument.
template <typename... Format>
void write_number(MessagePieces& pieces, auto value, Format... format) {
  char number[64];
  auto [end, error] = std::to_chars(number, number + sizeof number, value, format...);
  if (error == std::errc())
    write_argument(pieces, number, static_cast<std::size_t>(end - number));
}

}  // namespace

bool console_wants_utf8() {
  return system_console::output_form() == system_console::OutputForm::kUtf8;
}

void console_write_text(ConsoleStream stream, std::string_view text) {
  if (text.empty())
    return;
  system_console::write_piece(system_console::output_form(stream), Piece::kOwnText, text.data(),
                              text.size(), stream);
  console_flush();
}

LineCharset line_charset(ConsoleStream stream) {
  return system_console::line_charset(stream);
}

void console_write_line_bytes(ConsoleStream stream, std::string_view bytes) {
  if (bytes.empty())
    return;
  system_console::write_line_bytes(stream, bytes);
  console_flush();
}

void console_write_name(ConsoleStream stream, std::string_view name) {
  if (name.empty())
    return;
  system_console::write_piece(system_console::output_form(stream), Piece::kFileName, name.data(),
                              name.size(), stream);
  console_flush();
}

void console_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_vprint(format, args);
  va_end(args);
}

void console_vprint(const char* format, va_list args) {
  MessagePieces pieces(system_console::output_form());
  const char* run = format;
  for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(run, '%')) {
    write_own_text(pieces, run, static_cast<std::size_t>(p - run));
    if (std::strncmp(p, "%d", 2) == 0) {
      write_number(pieces, va_arg(args, int));
      p += 2;
    } else if (std::strncmp(p, "%s", 2) == 0) {
      const char* s = va_arg(args, const char*);
      write_argument(pieces, s, std::strlen(s));
      p += 2;
    } else if (std::strncmp(p, "%.2f", 4) == 0) {
      write_number(pieces, va_arg(args, double), std::chars_format::fixed, 2);
      p += 4;
    } else if (std::strncmp(p, "%%", 2) == 0) {
      write_argument(pieces, "%", 1);
      p += 2;
    } else {
      write_argument(pieces, "%", 1);
      p += 1;
    }
    run = p;
  }
  write_own_text(pieces, run, std::strlen(run));
  pieces.write_gathered();
  // Each message reaches the console whole, so that a line printed by an interrupt handler
  // follows everything printed before it.
  system_console::end_message();
}

void console_print_text(std::string_view text) {
  if (!text.empty())
    system_console::write_piece(system_console::output_form(), Piece::kOwnText, text.data(),
                                text.size());
  system_console::end_message();
}

void console_flush() {
  system_console::flush_output();
}

void console_hold_output() {
  system_console::hold_output();
}

void console_release_output() {
  system_console::release_output();
}

void console_keep_up() {
  system_console::keep_up();
}

TokenStatus console_read_token(std::string& token, std::size_t max_length) {
  console_flush();
  token.clear();
  int c = system_console::read_byte();
  while (c != system_console::kNoByte && is_blank_byte(c))
    c = system_console::read_byte();
  if (c == system_console::kNoByte)
    return TokenStatus::kEnd;
  std::size_t length = 0;
  while (c != system_console::kNoByte && !is_blank_byte(c)) {
    if (length < max_length)
      token.push_back(static_cast<char>(c));
    ++length;
    c = system_console::read_byte();
  }
  if (c != system_console::kNoByte)
    system_console::unread_byte(c);
  if (length > max_length) {
    token.clear();
    return TokenStatus::kTooLong;
  }
  return TokenStatus::kToken;
}

int console_wait_key() {
  console_flush();
  return system_console::wait_key();
}

}  // namespace platform

namespace platform::system_console {
namespace {

// Character sets of Shift_JIS, as locale names spell them, lower case and without '-' and
// '_'.
constexpr std::string_view kShiftJisCharsets[] = {"sjis",       "shiftjis", "cp932",
                                                  "windows31j", "mskanji",  "pck"};

// The character set of a locale name "language_TERRITORY.charset@modifier", lower case and
// without '-' and '_'; "" when the name has none.
std::string charset_of(std::string_view locale) {
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos)
    return "";
  std::string_view named = locale.substr(dot + 1);
  named = named.substr(0, named.find('@'));
  std::string charset;
  for (char c : named) {
    if (c == '-' || c == '_')
      continue;
    charset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return charset;
}

}  // namespace

OutputForm form_for_locale(bool is_terminal, std::string_view locale) {
  if (!is_terminal)
    return OutputForm::kBytes;
  std::string charset = charset_of(locale);
  for (std::string_view shift_jis : kShiftJisCharsets) {
    if (charset == shift_jis)
      return OutputForm::kBytes;
  }
  return OutputForm::kUtf8;
}

}  // namespace platform::system_console
