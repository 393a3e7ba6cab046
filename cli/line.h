// cli: one line of the command line's output, made of pieces that reach the console each as
// its kind wants.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace cli {

class Line {
 public:
  // Text of the program's own or from a model: Shift_JIS, shown as the console shows the
  // program's messages.
  Line& text(std::string_view text);
  // A file name as the system gave it, passed on unchanged.
  Line& name(std::string_view name);
  Line& number(std::int64_t number);

  // Writes the pieces and a line feed.
  void write(platform::ConsoleStream stream) const;

  // The line's bytes before any conversion, without its line feed.
  std::string bytes() const;

 private:
  struct Piece {
    bool is_name;
    std::string bytes;
  };
  std::vector<Piece> pieces_;
};

// "mqo2srf: FILE: " or, with a line above 0, "mqo2srf: FILE:LINE: ".
Line error_line(std::string_view file, std::int64_t line = 0);

}  // namespace cli
