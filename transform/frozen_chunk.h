// transform: the vertex and face chunks of a mirror being frozen. A chunk waits, held, from
// the line after its header to its closer, and the copies of its lines are made as they are
// held, one set for each combination of the planes; then its header is written with the
// count that the copies raise, the chunk as stored, and the copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transform/face_copy.h"
#include "transform/held_bytes.h"
#include "transform/mirror.h"
#include "transform/object_head.h"
#include "transform/output.h"
#include "transform/stored_lines.h"

namespace transform {

enum class ChunkKind { kVertices, kFaces };

class FrozenChunk {
 public:
  FrozenChunk(StoredLines& lines, Output& out, PlaneTable& table)
      : lines_(lines), out_(out), table_(table) {}

  bool holding() const { return holding_; }
  ChunkKind kind() const { return kind_; }

  // The current line, whole, opens a vertex chunk of the mirror `mirror`, or a face chunk of
  // an object whose vertices `layout` numbers; its converter text is `text`. `mirror` and
  // `layout` must stay until the chunk is finished.
  void begin_vertices(std::string_view text, const MirrorSettings& mirror);
  void begin_faces(std::string_view text, const MirrorLayout& layout);

  // The current line belongs to the chunk; `text` is its converter text.
  void hold(std::string_view text);
  // Bytes of the chunk that are no line of its own (a binary chunk inside it) go here, and
  // spoil() says that they break its form: the chunk is written as stored, without copies.
  ByteSink& held_bytes() { return chunk(); }
  void spoil() { readable_ = false; }

  // The closer, the current line, has come: the chunk and its copies are written; the
  // caller writes the closer. A vertex chunk puts the numbering of the object's vertices in
  // `layout`, which the face chunk after it reads; when a line could not be read, `layout`
  // stays empty and the line that keeps the mirror as stored is returned.
  std::int64_t finish_vertices(std::optional<MirrorLayout>& layout);
  // A face chunk: whether any copy was made.
  bool finish_faces();
  // The end of the text came first: the chunk as it stood.
  void release();

  // A binary vertex chunk's two opening lines.
  struct BinaryLines {
    std::string header;
    std::int64_t header_line = 0;
    std::string vector_line;
    std::int64_t vector_number = 0;
    std::int64_t vertices = 0;
  };
  // Holds `count` raw bytes from the stored lines with their copies, placing each vertex in
  // `layout`; false when the input ends first. `beyond_range` learns whether a copied
  // coordinate is beyond what a SURF file holds.
  bool hold_binary(std::uint64_t count, MirrorLayout& layout, const MirrorSettings& mirror,
                   bool& beyond_range);
  // After the line end that follows the raw bytes (`line_end`, at `line_end_number`): writes
  // the two opening lines, the stored bytes, the copies and the line end; the caller writes
  // the closer.
  void finish_binary(const BinaryLines& chunk, const MirrorLayout& layout,
                     std::string_view line_end, std::int64_t line_end_number);
  // The stored bytes of a binary chunk that stays as stored, its lines written before.
  void replay_binary(std::int64_t first_line) { out_.then_held(chunk(), first_line); }

  // False once held bytes could not be written or read.
  bool ok() const;
  // Waits until the reader has given back every held byte lent.
  void wait_until_given_back() const;

 private:
  void begin(ChunkKind kind, std::string_view text);
  void start_copies(const std::vector<unsigned>& combinations);
  void hold_vertex(std::string_view text);
  void hold_face(std::string_view text);
  void copy_face(FaceText& text, std::size_t indentation, std::string_view line_end);
  // A header line with its count raised by `added`, indented and ended as the stored one;
  // the stored line itself when nothing is added.
  void write_header(std::string_view stored, std::int64_t number, std::string_view word,
                    std::int64_t count, std::int64_t added, std::string_view after_count);
  // The converter text of the long line held at [offset, offset + size), with its
  // indentation before it, into long_line_; the line end it has.
  std::string_view clean_long_line(std::uint64_t offset, std::uint64_t size,
                                   std::size_t& indentation);
  void write_copies(std::int64_t first_line);

  // What one chunk holds: its lines as stored and their copies, by combination.
  struct Held {
    HeldBytes chunk;
    HeldCopies copies[kCombinations];
  };
  HeldBytes& chunk() { return held_[in_use_].chunk; }
  HeldCopies& copies(unsigned combination) { return held_[in_use_].copies[combination]; }
  // The next chunk is held in the next set, while the last ones may still be read: so a
  // face chunk can be held while the last object's is still read, its vertices between them.
  void take_other_set() { in_use_ = (in_use_ + 1) % kSets; }
  static constexpr std::size_t kSets = 3;

  StoredLines& lines_;
  Output& out_;
  PlaneTable& table_;
  Held held_[kSets];
  std::size_t in_use_ = 0;
  HeldBytes long_line_;
  std::vector<unsigned> combinations_;
  bool holding_ = false;
  ChunkKind kind_ = ChunkKind::kVertices;
  std::string header_;
  std::int64_t header_line_ = 0;
  std::int32_t count_ = 0;  // on the header line
  bool readable_ = true;    // every line is one the copies can be made from
  std::int64_t unreadable_line_ = 0;
  std::optional<MirrorLayout> layout_;  // vertices: the numbering being built
  const MirrorSettings* mirror_ = nullptr;
  const MirrorLayout* face_layout_ = nullptr;  // faces: the vertices' numbering
  std::int64_t faces_ = 0;                     // faces: those that get copies
  std::string line_;                           // a face line's indentation and converter text
  std::string copy_;                           // a vertex copy or a face copy being built
  std::vector<std::int64_t> images_;           // a face's indices in every copy
};

}  // namespace transform
