// cli: lines of output.
#include "cli/line.h"

#include "cli/messages.h"

namespace cli {

Line& Line::text(std::string_view text) {
  pieces_.push_back({std::string(text), TextEncoding::kShiftJis, Escaping::kNone});
  return *this;
}

Line& Line::quote(std::string_view text, TextEncoding encoding) {
  pieces_.push_back({std::string(text), encoding, Escaping::kControls});
  return *this;
}

Line& Line::name(std::string_view name) {
  pieces_.push_back({std::string(name), system_name_encoding(), Escaping::kControls});
  return *this;
}

Line& Line::number(std::int64_t number) {
  return text(std::to_string(number));
}

std::string Line::shown(platform::LineCharset charset) const {
  std::string all;
  for (const Piece& piece : pieces_)
    all += shown_text(decode_text(piece.bytes, piece.encoding), charset, piece.escaping);
  return all;
}

void Line::write(platform::ConsoleStream stream) const {
  platform::console_write_line_bytes(stream, shown(platform::line_charset(stream)) + "\n");
}

TextEncoding system_name_encoding() {
#ifdef _WIN32
  return TextEncoding::kUtf8;  // the program's spelling of the system's UTF-16 names
#else
  return platform::line_charset(platform::ConsoleStream::kError) == platform::LineCharset::kShiftJis
             ? TextEncoding::kShiftJis
             : TextEncoding::kUtf8;
#endif
}

Line error_line(std::string_view file, std::int64_t line) {
  Line error;
  error.text(kProgramName).text(": ").name(file);
  if (line > 0)
    error.text(":").number(line);
  error.text(": ");
  return error;
}

}  // namespace cli
