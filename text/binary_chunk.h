// text: the words and sizes of a binary vertex chunk, as both the copy into the work files
// and the model transform read it:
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

}  // namespace text
