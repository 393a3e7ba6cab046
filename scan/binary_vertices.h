// scan: binary vertex chunks, decoded while the MQO document is copied into "tmp.$$$".
//
// A binary vertex chunk stands where a text vertex chunk would:
//
//   BVertex N {
//   Vector N [B]
//   <B raw bytes: N times x y z, little-endian single-precision numbers>
//   }
//
// with indentation before each line, CR LF or LF line ends, and a line end right after the
// raw bytes. The copy writes the equivalent text chunk instead, so that everything after
// the copy sees an ordinary vertex chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/model_bytes.h"
#include "scan/text_block.h"
#include "text/binary_chunk.h"

namespace scan {

using text::kBinaryVertexWord;
inline constexpr std::size_t kBytesPerVertex = text::kBytesPerBinaryVertex;
// The longest "%.4f" of a single-precision number: 39 integer digits, a sign, the point
// and four decimals.
inline constexpr std::size_t kVertexNumberCapacity = 48;
inline constexpr std::size_t kVertexLineCapacity = 3 * kVertexNumberCapacity;

// One vertex of a binary chunk as its text line: "x y z\n", each number "%.4f" of the
// single-precision value in the C locale. Returns the length written into `line`
// (at most kVertexLineCapacity), or 0 when a number is not finite.
std::size_t format_vertex_line(const unsigned char (&bytes)[kBytesPerVertex],
                               char (&line)[kVertexLineCapacity]);

// Why a binary vertex chunk cannot be read.
enum class BinaryChunkProblem {
  kNone,
  kHeaderLine,       // the header line is not "BVertex N {"
  kVectorLine,       // the next line is not "Vector N [B]"
  kCountsDisagree,   // the two vertex counts differ, or B is not 12 per vertex
  kEndsInsideBytes,  // the document ends before the raw bytes do
  kNotFinite,        // a coordinate is no finite number
  kNoCloser,         // no "}" line right after the raw bytes
};

// What the copy of one binary vertex chunk did.
struct BinaryChunkCopy {
  BinaryChunkProblem problem = BinaryChunkProblem::kNone;
  // Line feeds of the model the chunk spans, those among its raw bytes included, and line
  // feeds written for it; as far as the copy went.
  std::int64_t line_feeds_read = 0;
  std::int64_t line_feeds_written = 0;
  // Where the problem is: how many lines after the header line (0: the header line itself).
  std::int64_t problem_line = 0;
  // The counts of the header and the Vector line, as far as they were read.
  std::int64_t header_vertices = 0;
  std::int64_t vector_vertices = 0;
  std::int64_t bytes = 0;
  std::int64_t bad_vertex = 0;  // kNotFinite: the vertex, from 1

  bool copied() const { return problem == BinaryChunkProblem::kNone; }
};

// Reads the rest of a binary vertex chunk, whose line has shown its first word
// kBinaryVertexWord, through the line feed after its closer, and gives the text chunk it
// stands for: "vertex N {\n", one line per vertex, "}\n", in parts, so that a chunk of any
// size passes through bounded memory. The raw bytes are read as they stand; the lines around
// them as text, tabs dropped. A problem when the chunk cannot be read: a header or Vector
// line of another form, counts that disagree, a byte count other than 12 per vertex, a
// document that ends inside the bytes, no "}" line right after them, or a number that is not
// finite.
class BinaryChunkReader {
 public:
  // The header and Vector lines; appends "vertex N {\n" to `out`. False on a problem.
  bool begin(ModelBytes& in, TextBlock& out);
  // The next vertices, up to kVerticesPerPart of them, appended to `out` as text lines; false
  // once every vertex is there, or on a problem (copy().copied() tells which).
  bool next(ModelBytes& in, TextBlock& out);
  // After the last vertex: the line end after the raw bytes and the closer line; appends "}"
  // and its line feed. False on a problem.
  bool end(ModelBytes& in, TextBlock& out);

  const BinaryChunkCopy& copy() const { return copy_; }
  // Vertices of the header's count not appended yet.
  bool vertices_left() const { return done_ < copy_.header_vertices; }

  // Vertices decoded in one part: a whole number of them per read of raw bytes.
  static constexpr std::size_t kVerticesPerPart = 1024;

 private:
  bool failed_at(BinaryChunkProblem problem, std::int64_t line);

  BinaryChunkCopy copy_;
  std::int64_t done_ = 0;  // vertices appended so far
  int lookahead_ = 0;      // the next character of the lines around the raw bytes
};

}  // namespace scan
