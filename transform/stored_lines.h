// transform: the user's document line by line as stored, with the text the converter reads
// in each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"
#include "transform/byte_sink.h"

namespace transform {

// The most of a line that is held at once. Longer lines are handed on in pieces.
inline constexpr std::size_t kLineCapacity = 64 * 1024;
inline constexpr std::size_t kReadBlockSize = 128 * 1024;
inline constexpr char kEndOfTextByte = 26;

struct RawLine {
  std::string_view bytes;  // as stored, up to kLineCapacity, with its line feed when whole
  bool whole = false;      // `bytes` is the whole line
  bool line_feed = false;  // the line ends with a line feed (known when whole)
  std::int64_t number = 0;
};

class StoredLines {
 public:
  explicit StoredLines(platform::ByteSource& source);

  // The next line; false at the end of the text: the end of the input, or a byte 26,
  // which ends the text as the converter reads it. A line cut by a byte 26 is whole
  // without a line feed. The bytes stay valid until the next call.
  bool next();
  const RawLine& line() const { return line_; }

  // Whether the current line has bytes beyond those held (it is not whole). Every line must
  // be finished before the next is read, at once (finish_line) or piece by piece
  // (rest_piece).
  bool rest_pending() const { return rest_pending_; }
  // The rest of the line to `to` (nullptr drops it).
  void finish_line(ByteSink* to);
  // The next piece of the rest of the line; empty once it is finished.
  std::string_view rest_piece();

  // The next of the raw bytes right after the current line, at most `most` of them: as
  // stored, a byte 26 among them. Empty only where the input ends.
  std::string_view raw_piece(std::uint64_t most);
  // `count` raw bytes to `to` (nullptr drops them); fewer only where the input ends.
  // Returns how many were taken.
  std::uint64_t take_raw(std::uint64_t count, ByteSink* to);

  // The next piece of what follows the end of the text as stored (from the byte 26 on);
  // empty at the end of the input.
  std::string_view after_text_piece();

  // The whole lines that follow the current one within the block as read, as they stand, up
  // to the first whose first character as the converter reads it is one of `stops`, the
  // first that holds a byte 26, and the end of the block, and no more than `most` bytes of
  // them (a line at least); `lines` learns how many. They are passed: the next line next()
  // gives is the one after them. Valid until the next call.
  std::string_view take_lines_until(std::string_view stops, std::size_t most, std::int64_t& lines);

  // The number of the line that the next byte starts or continues.
  std::int64_t next_line_number() const { return line_feeds_ + 1; }

  // The source's reason when reading it failed; kNoFileError otherwise.
  int error() const { return error_; }

 private:
  bool refill();
  // Where the next line feed or byte 26 stands in the block from `from`, or len_.
  std::size_t line_end_from(std::size_t from);
  void count_line_feeds(std::string_view bytes);

  platform::ByteSource& source_;
  std::unique_ptr<char[]> block_;  // kReadBlockSize bytes, written before they are read
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t next_end_of_text_ = 0;  // the next byte 26 in the block at or after pos_, or len_
  bool input_ended_ = false;
  bool text_ended_ = false;
  bool rest_pending_ = false;
  std::string assembled_;  // a line that crosses blocks
  RawLine line_;
  std::int64_t line_feeds_ = 0;
  int error_ = platform::kNoFileError;
};

// The line as the converter reads it: without carriage returns and tabs, without the
// blanks that indent it, without its line feed. `storage` holds the text when it has to
// be built.
std::string_view converter_text(std::string_view raw, std::string& storage);

// A stored line as the converter reads it, for the questions the walk asks of every line:
// its first characters and its last one are looked at at once, its whole converter text is
// built only when it is asked for.
class LineText {
 public:
  static constexpr std::size_t kHead = 16;
  // Looks at the line `raw`, which must stay until the next call.
  void look_at(std::string_view raw);

  bool empty() const { return size_ == 0; }
  // `prefix` and `word` have at most kHead characters.
  bool starts_with(std::string_view prefix) const;
  // The converter text is `word`.
  bool is(std::string_view word) const;
  // The last character of a text that is not empty.
  char back() const { return last_; }
  // The whole converter text.
  std::string_view text();

 private:
  std::string_view raw_;
  char head_[kHead] = {};
  std::size_t size_ = 0;  // the characters in head_
  bool more_ = false;     // more characters follow them
  char last_ = 0;
  bool built_ = false;
  std::string_view text_;
  std::string storage_;
};

// The blanks and tabs that indent a stored line.
std::string_view indentation_of(std::string_view raw);

// The line end a stored line has: CR LF, LF or none.
std::string_view line_end_of(std::string_view raw);

}  // namespace transform
