// core: the face text ("face.$$$" as stage 1 writes it: group header lines, face lines,
// closers) read once, with the rules of a face pass, to learn for every face the pass that
// will take it and what that pass writes for it.
//
// A face pass reads the lines it is given one after another, and what a line does depends
// only on itself, with two exceptions: a "}" read before a line's index list closes is an
// object boundary, which moves the vertex index offset of every line after it; and a line
// that holds such a "}" without being a face (a closer) makes the next line go with it
// unread, and hands the lines after that its field count. A closer stays in every pass, so
// what it does is the same in every pass. A face with a "}" in its index list stays only up
// to its own pass: the lines after it are read with the boundary in the passes up to that
// one, and without it afterwards. The router keeps those faces and gives every later face
// the offset of its own pass.
//
// Routing: each face's index text goes to the list of its pass in a FaceStore. Where a face
// pass would read a line in a way that depends on which faces earlier passes took in some
// other way (a closer that hands on a field count of 2 or more to a line that reads it
// otherwise), or where a face needs a vertex count not known yet or more than the store
// holds, the router stops routing: the conversion runs the face-file passes.
//
// Filtering: the face text as the passes before `keep_from` leave it: the faces those
// passes took are left out, and so is what the first pass drops at the end of the text.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/face_line.h"
#include "core/face_store.h"
#include "core/long_text.h"
#include "platform/text_file.h"

namespace core {

// A face line whose index text passes this sends the faces to the face-file passes.
inline constexpr std::size_t kMaxRoutedIndexText = 1024 * 1024;
// Faces with a "}" in their index list that the router keeps at once.
inline constexpr std::size_t kMaxBoundaryFaces = 64;
// Vertex counts held ahead of the closers read so far.
inline constexpr std::size_t kMaxCountsAhead = 64 * 1024;

class FaceRouter {
 public:
  // Routing into `store`, which has a list for each pass below its pass count; the last
  // list is the catch-all pass's when `material_count` is not below that count.
  FaceRouter(FaceStore& store, std::int32_t material_count);
  // Filtering into `out`: the faces of passes below `keep_from` are left out.
  FaceRouter(platform::TextFile* out, std::int32_t material_count, std::int32_t keep_from);

  // The vertex count of the next vertex chunk, as "vern.$$$" gets it.
  void add_vertex_count(std::int32_t count);
  // The face text, in pieces of any size.
  void write(std::string_view text);
  // The end of the face text.
  void end();

  // Routing: nothing was met that needs the face-file passes.
  bool routed() const { return routed_; }
  // Routing: the faces go to the face-file passes after all.
  void stop() { routed_ = false; }
  std::int32_t faces() const { return faces_; }
  // Filtering: false when the kept text could not be written whole.
  bool written() const { return written_; }

  // What the face-line reader tells of a line.
  void index(std::int32_t value);
  void boundary();
  void list_closed();

 private:
  enum class Mode { kWholeLine, kCharacters, kRest };
  // A face with a "}" in its index list: present in the passes up to its own.
  struct BoundaryFace {
    std::int64_t pass;
    std::int32_t boundaries;
  };
  struct Index {
    std::int32_t value;
    std::int32_t boundaries;  // read on its line before it
  };

  void begin_line();
  void take_characters(std::string_view& text);
  void take_rest(std::string_view& text);
  void take_whole_line(std::string_view& text);
  void end_character_line();
  void end_face();
  void end_whole_line();
  void give_up() { routed_ = false; }
  void keep(std::string_view text);
  void decide_line(bool kept);

  bool offset_for(std::int64_t boundaries, std::int32_t& offset);
  void append_index(std::int32_t value);
  void append_index_text(std::string_view text);
  std::int32_t shift_in(std::int64_t pass) const;
  bool list_of(std::int64_t pass, std::int32_t& list) const;
  void route_face(std::int64_t pass);

  FaceStore* store_ = nullptr;
  platform::TextFile* out_ = nullptr;  // filtering
  std::int32_t material_count_;
  std::int32_t keep_from_ = 0;
  bool routed_ = true;
  bool written_ = true;
  std::int32_t faces_ = 0;

  Mode mode_ = Mode::kWholeLine;  // the first line is a group header, read whole
  bool line_begun_ = false;
  FaceLineReader reader_;
  std::int32_t next_field_ = kFieldRecordBegun;  // what the next line begins with
  bool field_handed_on_ = false;                 // a closer handed on a field count of 2
  bool check_first_character_ = false;
  std::int32_t line_boundaries_ = 0;  // on this line before the list closed
  std::vector<Index> indices_;        // waiting for the face's pass
  // The index text written so far: its first kIndexTextInPlace characters in place.
  static constexpr std::size_t kIndexTextInPlace = 4096;
  char index_text_[kIndexTextInPlace];
  std::size_t index_text_length_ = 0;
  std::string record_;  // the index text of a face whose text outgrew index_text_
  std::int32_t line_offset_ = 0;
  std::int32_t offset_boundaries_ = -1;  // the boundaries on this line line_offset_ is for
  std::size_t index_text_estimate_ = 0;
  TagScan tag_;

  std::int64_t boundaries_ = 0;  // closers and the "}" of closers' lines so far
  std::vector<BoundaryFace> boundary_faces_;
  // Vertex counts from number first_count_ on, and the offset of the vertices before it.
  std::deque<std::int32_t> counts_;
  std::int64_t first_count_ = 0;
  std::int32_t offset_before_ = 0;

  // Filtering: the line read so far (after a closer's line, that line too), and whether a
  // closer's line waits for the line that goes with it.
  LongText line_;
  bool waiting_closer_ = false;
};

}  // namespace core
