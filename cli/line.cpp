// cli: lines of output.
#include "cli/line.h"

#include "cli/messages.h"

namespace cli {

Line& Line::text(std::string_view text) {
  pieces_.push_back({false, std::string(text)});
  return *this;
}

Line& Line::name(std::string_view name) {
  pieces_.push_back({true, std::string(name)});
  return *this;
}

Line& Line::number(std::int64_t number) {
  return text(std::to_string(number));
}

void Line::write(platform::ConsoleStream stream) const {
  for (const Piece& piece : pieces_) {
    if (piece.is_name)
      platform::console_write_name(stream, piece.bytes);
    else
      platform::console_write_text(stream, piece.bytes);
  }
  platform::console_write_text(stream, "\n");
}

std::string Line::bytes() const {
  std::string all;
  for (const Piece& piece : pieces_)
    all += piece.bytes;
  return all;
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
