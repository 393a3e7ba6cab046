// core: vertex lines of the model as SURF vertex lines: "V ", each blank-separated number
// rounded to three decimals and followed by a blank, "R". A line without any number writes
// nothing and is no vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text_file.h"
#include "text/numbers.h"

namespace core {

class VertexLines {
 public:
  explicit VertexLines(platform::TextFile* surf);
  VertexLines(const VertexLines&) = delete;
  VertexLines& operator=(const VertexLines&) = delete;

  // Text of vertex lines, in pieces of any size; a line feed ends a line.
  void take(std::string_view text);
  // Ends a last line without its line feed and writes out what is gathered.
  void finish();

  std::int32_t converted() const { return converted_; }

 private:
  void end_number();
  void end_line();
  void take_number(std::string_view& text);
  void put_number(std::int32_t thousandths);
  void put(std::string_view text);
  void write_out();

  platform::TextFile* surf_;
  text::DecimalReader number_;  // a number read piece by piece
  bool in_number_ = false;      // characters of the current number have been read
  bool line_open_ = false;      // "V " has been written for the current line
  std::int32_t converted_ = 0;
  // SURF text not yet written, its line ends CR LF: kOutputBlock and room for one more line.
  std::unique_ptr<char[]> output_;
  std::size_t held_ = 0;
};

}  // namespace core
