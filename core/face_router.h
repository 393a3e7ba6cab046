// core: the face text read once, with the rules of a face pass (core/face_text.h), to learn
// for every face the pass that will take it and what that pass writes for it: each face's
// index text goes to the list of its pass in a FaceStore.
//
// A face with a "}" in its index list stays only up to its own pass: the lines after it are
// read with the boundary in the passes up to that one, and without it afterwards. The router
// keeps those faces and gives every later face the offset of its own pass. Where a face pass
// would read a line in a way that depends on which faces earlier passes took in some other
// way (a closer that hands on a field count of 2 or more to a line that reads it otherwise),
// or where a face needs a vertex count not known yet, the router stops routing: the
// conversion runs the face-file passes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/face_store.h"
#include "core/face_text.h"

namespace core {

// A face line whose index text passes this sends the faces to the face-file passes.
inline constexpr std::size_t kMaxRoutedIndexText = 1024 * 1024;
// Faces with a "}" in their index list that the router keeps at once.
inline constexpr std::size_t kMaxBoundaryFaces = 64;
// Vertex counts held ahead of the closers read so far.
inline constexpr std::size_t kMaxCountsAhead = 64 * 1024;

class FaceRouter final : public FaceTextReader {
 public:
  // Routing into `store`, a list for each pass, the catch-all pass's (`material_count`)
  // among them.
  FaceRouter(FaceStore& store, std::int32_t material_count);

  // The vertex count of the next vertex chunk, as "vern.$$$" gets it.
  void add_vertex_count(std::int32_t count);

  // A whole face line with its line feed, of the usual form "N V(i j k ...) rest": the count,
  // "(", indices of at most nine digits between blanks, ")", a rest without line feed; at a
  // fresh line, with no face before it whose index list holds a "}". Routed as write() routes
  // it, and true; false, with nothing done, for any other line, which write() then takes.
  bool route_usual_line(std::string_view line);

  // Nothing was met that needs the face-file passes.
  bool routed() const { return routed_; }
  // The faces go to the face-file passes after all.
  void stop() { routed_ = false; }
  std::int32_t faces() const { return faces_; }

 private:
  // A face with a "}" in its index list: present in the passes up to its own.
  struct BoundaryFace {
    std::int64_t pass;
    std::int32_t boundaries;
  };
  struct Index {
    std::int32_t value;
    std::int32_t boundaries;  // read on its line before it
  };

  bool reading() const override { return routed_; }
  void line_begun() override;
  void whole_line_begun(bool) override {}
  void kept(std::string_view) override {}
  void index_read(std::int32_t value) override;
  void opened_with_count_handed_on() override { give_up(); }
  void face_ended(std::int64_t pass) override;
  void closer_ended(std::int32_t field) override;
  void line_without_list_ended() override {}
  void whole_line_ended() override {}
  void line_dropped() override {}

  void give_up() { routed_ = false; }
  bool offset_for(std::int64_t passed, std::int32_t& offset);
  void append_index(std::int32_t value);
  void append_index_text(std::string_view text);
  std::int32_t shift_in(std::int64_t pass) const;
  void route_face(std::int64_t pass);

  FaceStore& store_;
  bool routed_ = true;
  std::int32_t faces_ = 0;

  std::vector<Index> indices_;  // waiting for the face's pass
  // The index text written so far: its first kIndexTextInPlace characters in place.
  static constexpr std::size_t kIndexTextInPlace = 4096;
  char index_text_[kIndexTextInPlace];
  std::size_t index_text_length_ = 0;
  std::string record_;  // the index text of a face whose text outgrew index_text_
  std::int32_t line_offset_ = 0;
  std::int32_t offset_boundaries_ = -1;  // the boundaries on this line line_offset_ is for
  std::size_t index_text_estimate_ = 0;

  std::vector<BoundaryFace> boundary_faces_;
  // Vertex counts from number first_count_ on, and the offset of the vertices before it.
  std::deque<std::int32_t> counts_;
  std::int64_t first_count_ = 0;
  std::int32_t offset_before_ = 0;
};

}  // namespace core
