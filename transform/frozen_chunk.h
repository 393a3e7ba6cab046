// transform: the vertex and face chunks of a mirror being frozen. A chunk waits, held, from
// the line after its header to its closer; then its header is written with the count that
// the copies raise, the chunk as stored, and the copies, one producer each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transform/held_bytes.h"
#include "transform/mirror.h"
#include "transform/object_head.h"
#include "transform/output.h"
#include "transform/stored_lines.h"

namespace transform {

// The lines of held bytes, each whole when it is at most kLineCapacity long.
class HeldLines {
 public:
  explicit HeldLines(HeldBytes& held) : reader_(held, 0) {}
  struct Line {
    std::string_view bytes;  // with its line feed; only when whole
    bool whole = true;
    std::uint64_t offset = 0;  // where it stands in the held bytes
    std::uint64_t size = 0;
  };
  // The next line; false at the end.
  bool next(Line& line);

 private:
  HeldReader reader_;
  std::string_view block_;
  std::uint64_t block_offset_ = 0;
  std::string assembled_;
};

enum class ChunkKind { kVertices, kFaces };

// The text of a held chunk's lines: a line too long to hold is read back from the held
// bytes with its converter text built apart (`long_line`).
class FrozenChunk {
 public:
  FrozenChunk(StoredLines& lines, Output& out, PlaneTable& table)
      : lines_(lines), out_(out), table_(table) {}

  bool holding() const { return holding_; }
  ChunkKind kind() const { return kind_; }

  // The current line, whole, opens a vertex chunk of the mirror `mirror`, or a face chunk of
  // an object whose vertices `layout` numbers; its converter text is `text`.
  void begin_vertices(std::string_view text, const MirrorSettings& mirror);
  void begin_faces(std::string_view text, const MirrorLayout& layout);

  // The current line belongs to the chunk; `text` is its converter text.
  void hold(std::string_view text);
  // Bytes of the chunk that are no line of its own (a binary chunk inside it) and a line
  // that breaks its form: the chunk is written as stored, without copies.
  ByteSink& held_bytes() { return chunk_; }
  void spoil() { readable_ = false; }

  // The closer, the current line, has come: the chunk and its copies are written; the
  // caller writes the closer. A vertex chunk puts the numbering of the object's vertices in
  // `layout`, which the copies read and which must stay there until they are written; when
  // a line could not be read, `layout` stays empty and the line that keeps the mirror as
  // stored is returned.
  std::int64_t finish_vertices(std::optional<MirrorLayout>& layout);
  // A face chunk, whose object's vertices `layout` numbers: whether any copy was made.
  bool finish_faces(const MirrorLayout& layout);
  // The end of the text came first: the chunk as it stood.
  void release();

  // A binary vertex chunk, its raw bytes held here: `take` holds them, and finish writes its
  // two header lines, the stored bytes and the copies, in the order of a stored chunk.
  struct BinaryLines {
    std::string header;
    std::int64_t header_line = 0;
    std::string vector_line;
    std::int64_t vector_number = 0;
    std::int64_t vertices = 0;
  };
  // Holds `count` raw bytes from the stored lines, placing each vertex in `layout`; false
  // when the input ends first. `beyond_range` learns whether a copied coordinate is beyond
  // what a SURF file holds.
  bool hold_binary(std::uint64_t count, MirrorLayout& layout, const MirrorSettings& mirror,
                   bool& beyond_range);
  // After the line end that follows the raw bytes (`line_end`, at `line_end_number`): writes
  // everything up to it; the caller writes the closer.
  // `layout` must stay until the copies are written.
  void finish_binary(const BinaryLines& chunk, const MirrorLayout& layout,
                     std::string_view line_end, std::int64_t line_end_number);
  // The stored bytes of a binary chunk that stays as stored, its lines written before.
  void replay_binary(std::int64_t first_line) { out_.then(replay(first_line)); }

  // False once held bytes could not be written or read.
  bool ok() const { return chunk_.ok() && long_line_.ok() && table_.ok(); }

 private:
  void begin(ChunkKind kind, std::string_view text);
  void hold_vertex(std::string_view text);
  void hold_face(std::string_view text, std::uint64_t offset, std::uint64_t size);
  // A header line with its count raised by `added`, indented and ended as the stored one;
  // the stored line itself when nothing is added.
  void write_header(std::string_view stored, std::int64_t number, std::string_view word,
                    std::int64_t count, std::int64_t added, std::string_view after_count);
  // The converter text of the long line held at [offset, offset + size), with its
  // indentation before it, into long_line_; the line end it has.
  std::string_view clean_long_line(std::uint64_t offset, std::uint64_t size,
                                   std::size_t& indentation);

  Producer replay(std::int64_t first_line);
  Producer vertex_copies(const MirrorLayout& layout, unsigned combination, std::int64_t first_line);
  Producer face_copies(const MirrorLayout& layout, unsigned combination, std::int64_t first_line);
  Producer binary_copies(const MirrorLayout& layout, unsigned combination,
                         std::int64_t vector_number);

  StoredLines& lines_;
  Output& out_;
  PlaneTable& table_;
  HeldBytes chunk_;
  HeldBytes long_line_;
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
};

}  // namespace transform
