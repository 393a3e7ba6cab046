// srfview: reading a SURF file into a Model.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "srfview/model.h"

namespace srfview {

struct ParseResult {
  Model model;
  bool ok = false;
  int error_line = 0;  // 1-based line of the fault; 0 when the fault is not one line's
  std::string error;   // what is wrong, empty when ok
  std::size_t faces_out_of_range = 0;  // faces not drawn: a vertex index out of range
  std::size_t pairs_out_of_range = 0;  // translucency pairs naming no face block
};

// Parses a whole SURF text: line ends CR LF or LF, any run of blanks or tabs between fields.
ParseResult parse_surf(std::string_view text);

// The whole content of a regular file; false with `error` set when it cannot be read.
bool read_whole_file(const std::string& path, std::string& content, std::string& error);

// "srfview: FILE: WHAT", the form of every message about a file.
std::string file_message(const std::string& path, const std::string& what);

// The error line for a failed parse: "srfview: FILE:LINE: WHAT" (or "srfview: FILE: WHAT").
std::string parse_error_line(const std::string& path, const ParseResult& result);

// The warning lines for skipped faces and pairs, one per kind, each ending in a line feed.
std::string parse_warning_lines(const std::string& path, const ParseResult& result);

}  // namespace srfview
