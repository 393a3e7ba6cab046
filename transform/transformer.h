// transform: the walk through the user's document. Each line is looked at as the converter
// reads it (converter_text) to follow the objects and their chunks; what is not changed is
// written as stored. An object waits, held, while it may still be left out (its attribute
// lines, until the first chunk shows whether it is hidden), and so do the vertex and face
// chunks of a mirror being frozen, until their closers (transform/frozen_chunk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_source.h"
#include "transform/frozen_chunk.h"
#include "transform/held_bytes.h"
#include "transform/mirror.h"
#include "transform/object_head.h"
#include "transform/output.h"
#include "transform/plane_table.h"
#include "transform/stored_lines.h"
#include "transform/transform.h"

namespace transform {

class Transformer {
 public:
  // `lends`: what waited, held, is lent to the reader in take_pieces rather than copied.
  Transformer(platform::ByteSource& model, const Options& options, NoticeSink* notices,
              LineOrigins* origins, bool lends);
  ~Transformer();
  Transformer(const Transformer&) = delete;
  Transformer& operator=(const Transformer&) = delete;

  // Makes the next bytes of the transformed document: until a block is ready, or to its end.
  void produce();
  // Up to `capacity` of the bytes made; how many.
  std::size_t take(char* out, std::size_t capacity) { return output_.take(out, capacity); }
  void take_pieces(std::vector<Output::Piece>& into, std::string spare) {
    output_.take_pieces(into, std::move(spare));
  }
  // Waits until the reader has given back every held byte lent, before they go.
  void wait_until_given_back() const;
  // Gives back what was lent and not yet taken, and drops every byte made.
  void give_back_unsent() { output_.drop_all(); }
  // Everything has been made and taken.
  bool finished() const { return done_ && output_.idle() && !output_.has_bytes(); }

  bool scratch_failed() const { return scratch_failed_; }
  // The model's reason when reading it failed.
  int model_error() const { return reader_.error(); }
  bool changed() const { return changed_; }
  // How many steps the walk has taken: one for each line it looked at, and one for the end
  // of the text. The notices of a line are given during its step.
  std::int64_t steps() const { return steps_; }

 private:
  enum class Step { kNextLine, kSameLine };
  enum class Destination { kOutput, kHeadHeld, kChunkHeld, kDrop };
  enum class Chunk { kNone, kVertices, kFaces };

  struct ObjectState {
    ObjectHead head;
    bool attributes_open = true;  // no chunk of the object has begun yet
    bool head_held = false;       // the lines so far wait, held
    bool skipped = false;
    bool freeze = false;     // its mirror is to be frozen
    std::int64_t depth = 0;  // chunks open inside the object, beside its vertices and faces
    std::optional<MirrorLayout> layout;  // the frozen numbering of its vertices
  };

  // A binary vertex chunk's two first lines.
  struct BinaryChunk {
    FrozenChunk::BinaryLines lines;
    std::int64_t bytes = 0;
  };

  const RawLine& line() const { return reader_.line(); }
  void look_at_line() { text_.look_at(line().bytes); }
  void check_held();
  bool pass_chunk_lines();
  Step take_line();
  void end_of_text();

  // ---- where lines go ----
  Destination destination() const;
  ByteSink* sink_for(Destination where);
  // The current line as stored.
  void emit_line(Destination where);
  void emit_stored(Destination where, std::string_view bytes, std::int64_t number);
  Producer line_rest();
  Producer after_text();

  // ---- objects ----
  void begin_object();
  void end_object();
  Step object_line();
  void resolve_head();
  void keep_mirror(KeptBecause because, std::int64_t cause_line = 0);

  // ---- vertex and face chunks ----
  void begin_chunk(Chunk kind);
  Step chunk_line();
  void finish_frozen_chunk();

  // ---- binary vertex chunks ----
  std::optional<Step> binary_chunk();
  Step give_up_binary(bool freeze, const BinaryChunk& chunk, bool data_held, Step step);
  Producer pass_binary(std::uint64_t bytes, Destination where);
  Step freeze_binary(const BinaryChunk& chunk);

  Options options_;
  NoticeSink* notices_;
  StoredLines reader_;
  Output output_;
  PlaneTable planes_;
  // An object's first lines while it may be left out, in turns (see begin_object).
  HeldBytes heads_[2];
  HeldBytes* head_ = &heads_[0];
  FrozenChunk frozen_;
  LineText text_;  // the current line's
  bool in_object_ = false;
  ObjectState object_;
  Chunk chunk_ = Chunk::kNone;
  // The walk: whether there is a line to take, and whether the next must be read first.
  bool has_line_ = false;
  bool read_next_ = true;
  bool done_ = false;
  bool scratch_failed_ = false;
  bool changed_ = false;
  std::int64_t steps_ = 0;
};

}  // namespace transform
