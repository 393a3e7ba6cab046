// cli: one line of the command line's output, made of pieces that each come in their own
// encoding, written in the one character set of the stream it goes to
// (platform::line_charset).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/shown_text.h"
#include "platform/console.h"

namespace cli {

class Line {
 public:
  // Text of the program's own: ASCII.
  Line& text(std::string_view text);
  // Text taken from a model, in the model's encoding; its control characters are shown as
  // escapes.
  Line& quote(std::string_view text, TextEncoding encoding);
  // A file name as the system gave it; its control characters are shown as escapes.
  Line& name(std::string_view name);
  Line& number(std::int64_t number);

  // Writes the pieces and a line feed.
  void write(platform::ConsoleStream stream) const;

  // The line's bytes in `charset`, without its line feed.
  std::string shown(platform::LineCharset charset) const;

 private:
  struct Piece {
    std::string bytes;
    TextEncoding encoding;
    Escaping escaping;
  };
  std::vector<Piece> pieces_;
};

// The encoding of file names as the program holds them: on Windows UTF-8, its spelling of the
// system's UTF-16 names (platform/utf16_names.h); on POSIX the character set of the user's
// locale, Shift_JIS or else UTF-8.
TextEncoding system_name_encoding();

// "mqo2srf: FILE: " or, with a line above 0, "mqo2srf: FILE:LINE: ".
Line error_line(std::string_view file, std::int64_t line = 0);

}  // namespace cli
