// transform: the user's document line by line as stored, with the text the converter reads
// in each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transform/transform.h"

namespace transform {

// The most of a line that is held at once. Longer lines are passed on in pieces; none of
// them is a line the transform has to change.
inline constexpr std::size_t kLineCapacity = 64 * 1024;
inline constexpr std::size_t kReadBlockSize = 64 * 1024;
inline constexpr char kEndOfTextByte = 26;

struct RawLine {
  std::string_view bytes;  // as stored, up to kLineCapacity, with its line feed when whole
  bool whole = false;      // `bytes` is the whole line
  bool line_feed = false;  // the line ends with a line feed (known when whole)
  std::int64_t number = 0;
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source);

  // The next line; false at the end of the text: the end of the input, or a byte 26,
  // which ends the text as the converter reads it. A line cut by a byte 26 is whole
  // without a line feed. The bytes stay valid until the next call.
  bool next();
  const RawLine& line() const { return line_; }

  // The rest of a line that is not held whole, to `to` (nullptr drops it). Every line
  // must be finished before the next is read.
  void finish_line(ByteSink* to);

  // `count` bytes as stored, right after the current line, to `to` (nullptr drops them);
  // fewer only where the input ends. Returns how many were taken.
  std::uint64_t take_raw(std::uint64_t count, ByteSink* to);

  // Everything after the end of the text as stored (from the byte 26 on), to `to`.
  void pass_rest(ByteSink* to);

  // The number of the line that the next byte starts or continues.
  std::int64_t next_line_number() const { return line_feeds_ + 1; }

 private:
  bool refill();
  // Where the next line feed or byte 26 stands in the block from `from`, or len_.
  std::size_t line_end_from(std::size_t from);
  void count_line_feeds(std::string_view bytes);

  ByteSource& source_;
  std::vector<char> block_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t next_end_of_text_ = 0;  // the next byte 26 in the block at or after pos_, or len_
  bool input_ended_ = false;
  bool text_ended_ = false;
  bool rest_pending_ = false;  // the current line is not held whole
  std::string assembled_;      // a line that crosses blocks
  RawLine line_;
  std::int64_t line_feeds_ = 0;
};

// The line as the converter reads it: without carriage returns and tabs, without the
// blanks that indent it, without its line feed. `storage` holds the text when it has to
// be built.
std::string_view converter_text(std::string_view raw, std::string& storage);

}  // namespace transform
