// text: the words and sizes of a binary vertex chunk, and the reader of its two lines, as both
// the copy into the work files and the model transform read them:
//
//   BVertex N {
//   Vector N [B]
//   <B raw bytes: N times x y z, little-endian single-precision numbers>
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

// The first word of a line that opens a binary vertex chunk, with its blank.
inline constexpr std::string_view kBinaryVertexWord = "BVertex ";
// The first word of the line after it, which repeats the count and gives the bytes.
inline constexpr std::string_view kVectorWord = "Vector";
inline constexpr std::size_t kBytesPerBinaryVertex = 12;
// The most vertices a chunk may declare: the counts are 32-bit everywhere after the copy.
inline constexpr std::int64_t kMaxBinaryVertices = 2147483647;
inline constexpr std::int64_t kMaxBinaryBytes =
    kMaxBinaryVertices * static_cast<std::int64_t>(kBytesPerBinaryVertex);

// One of the two lines that open a binary vertex chunk, read one character at a time as the
// converter sees them (tabs and carriage returns dropped), up to its line feed, which is not
// given:
// - kHeader, what follows the word kBinaryVertexWord: blanks, the count, blanks, "{", blanks;
// - kVector, the whole line: blanks, kVectorWord, blanks, the count, blanks, "[", the byte
//   count, "]", blanks.
// A count is one or more decimal digits, of at most kMaxBinaryVertices (the byte count at
// most kMaxBinaryBytes).
class BinaryChunkLine {
 public:
  enum class Kind { kHeader, kVector };
  explicit BinaryChunkLine(Kind kind);

  // Takes the next character; false when the line cannot be of its form any more, and from
  // then on.
  bool take(char c);
  // At the line feed: whether the characters taken were the whole line.
  bool complete() const;

  // The counts read, once complete.
  std::int64_t vertices() const { return counts_[kVertexCount]; }
  std::int64_t bytes() const { return counts_[kByteCount]; }

 private:
  static constexpr int kVertexCount = 0;
  static constexpr int kByteCount = 1;
  // What the line is made of, in order: runs of blanks (none or more), the word, single
  // characters and the counts.
  enum class Part { kBlanks, kWord, kChar, kVertexCount, kByteCount, kEnd };
  struct Piece {
    Part part = Part::kEnd;
    char character = 0;  // kChar
  };

  Piece piece() const;
  void next_piece();
  bool take_digit(char c);

  Kind kind_;
  std::size_t piece_ = 0;       // the piece being read
  std::size_t word_taken_ = 0;  // kWord: its characters taken so far
  bool digits_ = false;         // a count: some digit taken
  bool failed_ = false;
  std::int64_t counts_[2] = {0, 0};
};

}  // namespace text
