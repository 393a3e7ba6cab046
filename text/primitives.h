// text: the chunk read that all file reading goes through, line counting, the
// second-field number and the two number conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace text {

inline constexpr int kChunkBufferSize = 256;
inline constexpr int kSingleCharacterLimit = 2;

// Whether a chunk limit is one read_chunk takes as it is (it holds other limits within
// kSingleCharacterLimit..kChunkBufferSize): every caller's limit must be.
constexpr bool is_chunk_limit(int limit) {
  return limit >= kSingleCharacterLimit && limit <= kChunkBufferSize;
}

// The chunk buffer: at most 255 characters and a terminating NUL. `length` counts the
// characters, since a chunk of a binary file may hold NUL bytes of its own.
struct ChunkBuffer {
  char text[kChunkBufferSize] = {};
  int length = 0;
  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

// Reads characters until limit - 1 are stored or a line feed has been stored. Returns
// false, leaving the buffer unchanged, when the input ends before the first character.
// The limit is held within 2..256.
bool read_chunk(ChunkBuffer& buffer, int limit, platform::TextFile* file);

// Reads a whole line of any length, its line feed included (the last line of a file may
// have none). Returns false, leaving `line` unchanged, at the end of input.
bool read_line(std::string& line, platform::TextFile* file);

// count + 1 when the text holds a line feed, otherwise count.
std::int32_t count_line_end(std::string_view text, std::int32_t count);

// The integer in the second field of the text, fields being separated by blanks and line
// feeds only. The text is read as a text file would give it back: carriage returns are
// dropped and a byte 26 ends it.
std::int32_t second_field_number(std::string_view text);

// x + 5/9 (x >= 0) or x - 5/9 (x < 0), truncated toward zero; held at the 32-bit limits
// (NaN gives 0).
std::int32_t round_biased(double x);

// round_biased(x * 0.1) * 0.001 with both constants in extended precision: an integer x
// of ten-thousandths becomes the value rounded to three decimals.
double to_surf_coordinate(double x);

}  // namespace text
