// scan: the read modes of the classifier, and the chunks that a line-bounded read would
// deliver in each.
//
// The classifier reads every line whole (its head held, the rest streamed), so no mode bounds
// a line. What its keyword tests look at, and which line feeds the line count takes, still
// follow what a read of at most limit - 1 characters, up to a line feed, would deliver with
// each mode's chunk limit:
// - kClassify (limit 7): the first piece of a new line, its first six characters;
// - kMaterialHeaderRest (15) and kVertexHeaderRest (10): the rest of the header line whose
//   first piece was just classified;
// - kVertexChunk (200), kAfterVertexChunk (225), kFaceChunk (256) and kMaterialLines (256):
//   a whole new line.
// The line on which the classifier stops counts its line feed only when the read of its last
// chunk would have reached that line feed.
#pragma once

#include <cstddef>
#include <string_view>

#include "scan/line_heads.h"
#include "text/primitives.h"

namespace scan {

enum class ReadMode {
  kClassify,
  kMaterialHeaderRest,
  kVertexHeaderRest,
  kVertexChunk,
  kAfterVertexChunk,
  kFaceChunk,
  kMaterialLines,
};

// The characters of a line's first piece.
inline constexpr std::size_t kFirstPieceLength = 6;

// The chunk limit a mode stands for.
constexpr int chunk_limit(ReadMode mode) {
  switch (mode) {
    case ReadMode::kClassify:
      return static_cast<int>(kFirstPieceLength) + 1;
    case ReadMode::kMaterialHeaderRest:
      return 15;
    case ReadMode::kVertexHeaderRest:
      return 10;
    case ReadMode::kVertexChunk:
      return 200;
    case ReadMode::kAfterVertexChunk:
      return 225;
    case ReadMode::kFaceChunk:
    case ReadMode::kMaterialLines:
      return 256;
  }
  return 0;
}

static_assert(text::is_chunk_limit(chunk_limit(ReadMode::kClassify)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kMaterialHeaderRest)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kVertexHeaderRest)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kVertexChunk)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kAfterVertexChunk)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kFaceChunk)) &&
              text::is_chunk_limit(chunk_limit(ReadMode::kMaterialLines)));
// Whether the longest read after a first piece reaches its line feed is told from a line's
// head alone.
static_assert(kFirstPieceLength + chunk_limit(ReadMode::kFaceChunk) - 1 < kLineHeadCapacity);

// The read mode, and where the chunk the classifier looks at stands in its line.
class ChunkReads {
 public:
  ReadMode mode() const { return mode_; }
  // A header mode's chunk is the rest of the current line, taken by the next read.
  void set_mode(ReadMode mode) {
    mode_ = mode;
    header_rest_due_ = mode == ReadMode::kMaterialHeaderRest || mode == ReadMode::kVertexHeaderRest;
  }

  // The keyword tests see first pieces.
  bool classifying() const { return mode_ == ReadMode::kClassify; }
  // A chunk is a whole line (the material lines aside, which are copied, never classified).
  bool whole_lines() const {
    return mode_ == ReadMode::kVertexChunk || mode_ == ReadMode::kAfterVertexChunk ||
           mode_ == ReadMode::kFaceChunk;
  }

  // The next read takes the rest of the current line.
  bool header_rest_due() const { return header_rest_due_; }
  // That rest, after the line's first piece (`head` is the line's head).
  std::string_view take_header_rest(std::string_view head) {
    header_rest_due_ = false;
    begin(kFirstPieceLength);
    return head.substr(kFirstPieceLength);
  }
  // The chunk of a new line whose head is `head`.
  std::string_view take_line(std::string_view head) {
    begin(0);
    return classifying() ? first_piece(head) : head;
  }
  static std::string_view first_piece(std::string_view text) {
    return text.substr(0, kFirstPieceLength);
  }

  // A face header line whose first piece was classified before the document header: the
  // next read would have taken the rest of it as a line of the face chunk.
  void take_rest_in_face_chunk() {
    start_ = kFirstPieceLength;
    capacity_ = static_cast<std::size_t>(chunk_limit(ReadMode::kFaceChunk) - 1);
  }

  // Whether the read of the current chunk reaches the line feed of its line, `length`
  // characters long with that line feed.
  bool reaches_line_feed(std::size_t length) const { return length - start_ <= capacity_; }

 private:
  void begin(std::size_t start) {
    start_ = start;
    capacity_ = static_cast<std::size_t>(chunk_limit(mode_) - 1);
  }

  ReadMode mode_ = ReadMode::kClassify;
  bool header_rest_due_ = false;
  std::size_t start_ = 0;     // where the chunk starts in its line
  std::size_t capacity_ = 0;  // what the read of the mode takes there at most
};

}  // namespace scan
