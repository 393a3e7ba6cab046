// transform: face lines and their copies in a frozen mirror, of any length. A face line as
// the converter reads it is what stands before its index list ("4 V"), the list in
// parentheses, and what follows it (" M(0) UV(...)"). A copy keeps the material; its
// indices name the copy's vertices, in reverse order for a copy that reverses faces, and so
// do the per-vertex lists (UV, COL); what belongs to the stored face alone (UID, the normals
// N) is left out. A line held in memory and one held in a scratch file are read alike, and
// a copy is written a piece at a time, so that no line is too long to copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transform/byte_sink.h"
#include "transform/held_bytes.h"
#include "transform/mirror.h"

namespace transform {

// The bytes of a face line: in memory, or a stretch of held bytes read through a window.
class FaceText {
 public:
  explicit FaceText(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
  FaceText(HeldBytes& held, std::uint64_t base, std::size_t size)
      : held_(&held), base_(base), size_(size) {}

  std::size_t size() const { return size_; }
  char at(std::size_t i) {
    if (held_ == nullptr)
      return bytes_[i];
    if (i - window_start_ >= window_.size())
      load(i);
    return window_[i - window_start_];
  }
  // The first `c` in [from, to), or `to`.
  std::size_t find(char c, std::size_t from, std::size_t to);
  // The first byte other than a blank in [from, to), or `to`.
  std::size_t find_not_blank(std::size_t from, std::size_t to);
  // Appends [from, to) to `out`.
  void append(std::string& out, std::size_t from, std::size_t to);
  // False when the held bytes could not be read.
  bool ok() const { return held_ == nullptr || held_->ok(); }

 private:
  void load(std::size_t i);

  std::string_view bytes_;
  HeldBytes* held_ = nullptr;
  std::uint64_t base_ = 0;
  std::size_t size_ = 0;
  std::vector<char> window_;
  std::size_t window_start_ = 0;
};

// Where the parts of a face line stand, its converter text beginning at `begin` of its text
// (what comes before is the stored line's indentation).
struct FaceShape {
  bool face = false;  // a face whose every index names one of the object's vertices
  std::size_t begin = 0;
  std::size_t open = 0;   // its "("
  std::size_t close = 0;  // the ")" that ends its index list
  std::int64_t vertices = 0;
};

// The shape of the face line in `text`; not a face when the text before the list is empty
// or holds "}" (which the converter would take for the end of an object) or ")", when there
// is no list, or when an index is no decimal number below `vertex_count`.
FaceShape shape_of_face(FaceText& text, std::size_t begin, std::int64_t vertex_count);

// The copy of a face line for one combination of planes: the stored line's indentation,
// the face's parts as the copy has them, then `line_end`; written a piece at a time, from a
// line held anywhere (a line too long to hold in memory).
class FaceCopy {
 public:
  FaceCopy(FaceText& text, const FaceShape& shape, const MirrorLayout& layout, unsigned combination,
           std::string_view line_end);

  // Writes about `budget` bytes more of the copy, in one piece; true once it is whole.
  bool write_some(ByteSink& out, std::size_t budget);

 private:
  enum class Phase {
    kIndentation,
    kHead,
    kOpen,
    kIndices,
    kAttributes,
    kItem,
    kItemBody,
    kReversedBody,
    kItemClose,
    kLineEnd,
    kDone
  };
  // A blank-separated field: [begin, end).
  struct Field {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  static constexpr std::size_t kMaxNumbersPerVertex = 2;

  void step();
  void put(std::string_view bytes);
  void copy_range();
  void next_index();
  void begin_attributes();
  void begin_item();
  void next_reversed_field();
  bool next_field(std::size_t& pos, std::size_t to, Field& field);
  bool previous_field(std::size_t from, std::size_t& end, Field& field);
  std::size_t field_count(std::size_t from, std::size_t to);
  bool attribute_row(std::size_t from, std::size_t to);
  std::string_view short_text(std::size_t from, std::size_t to, char (&room)[4]);

  FaceText& text_;
  FaceShape shape_;
  const MirrorLayout& layout_;
  unsigned combination_;
  bool reverse_;
  std::string_view line_end_;
  Phase phase_ = Phase::kIndentation;
  std::size_t left_ = 0;  // of the budget
  std::string piece_;     // what write_some writes
  // The stretch of the text being copied as it stands.
  std::size_t range_from_ = 0;
  std::size_t range_to_ = 0;
  std::size_t cursor_ = 0;
  bool first_ = true;  // no field of the list written yet
  // The attribute being copied: "NAME(BODY)".
  std::size_t item_open_ = 0;
  std::size_t item_close_ = 0;
  std::size_t group_ = 0;  // its numbers per vertex
  // Reversed per-vertex lists: the group being written, fields in stored order.
  Field group_fields_[kMaxNumbersPerVertex];
  std::size_t group_written_ = 0;
  std::int64_t groups_left_ = 0;
};

// The images of the indices of a face line held whole in memory (`text`, its indentation
// first) in every copy of `layout`: kCombinations of them for each index, in the list's order.
void images_of_face(std::string_view text, const FaceShape& shape, const MirrorLayout& layout,
                    std::vector<std::int64_t>& images);

// The copy of that line for `combination`, appended to `out` at once: the way of the lines of
// usual length. `images` are those of images_of_face.
void append_face_copy(std::string& out, std::string_view text, const FaceShape& shape,
                      const std::vector<std::int64_t>& images, unsigned combination,
                      std::string_view line_end);

}  // namespace transform
