// transform: the geometry of a frozen mirror. The copies of a mirrored object are its
// stored vertices with the coordinates of some mirror planes negated, one copy for each
// combination of the planes; each copy's faces name the copy's vertices. In a connected
// mirror a vertex that lies on a mirror plane is its own image there, so a copy that
// negates only planes it lies on gives it no vertex of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/binary_chunk.h"
#include "transform/plane_table.h"

namespace transform {

using text::kBytesPerBinaryVertex;

// The blank-separated fields of a text; runs of blanks separate like one.
std::vector<std::string_view> blank_fields(std::string_view text);

// The copies for the planes `axes`, as the planes each negates, in ascending order:
// for Y and Z (6) they are Y (2), Z (4) and both (6).
std::vector<unsigned> mirror_combinations(unsigned axes);

// Whether a copy's faces list their vertices in reverse order: a copy made by an odd
// number of reflections is turned inside out, so reversing the order makes its faces face
// outwards like the faces they copy; an even number is a rotation, which keeps the order.
bool reverses_faces(unsigned combination);

// The planes among `axes` on which the point lies: within `within` of the plane (0: only
// exactly on it).
unsigned planes_through(const double (&point)[kAxes], unsigned axes, double within);

// The numbering of an object's vertices after the freeze: the stored vertices first, then
// the vertices of each copy in the order of mirror_combinations. A connected mirror keeps
// the planes its vertices lie on in `table`, which it has to itself until the next layout
// is made; a separate mirror needs none.
class MirrorLayout {
 public:
  MirrorLayout(unsigned axes, PlaneTable* table);

  // The next stored vertex, lying on the planes `on_planes` (connected mirrors only).
  void add_vertex(unsigned on_planes);
  // After the last stored vertex.
  void finish();

  unsigned axes() const { return axes_; }
  const std::vector<unsigned>& combinations() const { return combinations_; }
  std::int64_t stored() const { return stored_; }
  // The vertices the copies add.
  std::int64_t added() const { return added_; }
  // The mirror planes the stored vertex `v` lies on.
  unsigned planes_of(std::int64_t v) const;
  // Whether stored vertex `v` gets a vertex of its own in the copy `combination`.
  bool has_own_vertex(std::int64_t v, unsigned combination) const;
  // The index, within the object, of the image of stored vertex `v` in that copy.
  std::int64_t index(std::int64_t v, unsigned combination) const;
  // The same for every copy at once: `images[c]` for each combination c.
  void images(std::int64_t v, std::int64_t (&images)[kCombinations]) const;
  // False when the plane table could not be held.
  bool ok() const { return table_ == nullptr || table_->ok(); }

 private:
  unsigned axes_;
  PlaneTable* table_;
  std::vector<unsigned> combinations_;
  unsigned wanted_ = 0;  // bit c for each combination c
  std::int64_t stored_ = 0;
  std::int64_t added_ = 0;
  std::int64_t first_[kCombinations] = {};  // each copy's first vertex
};

// The value of one coordinate as an MQO document writes it: an optional sign, digits with
// an optional decimal point and an exponent. False for anything else.
bool read_decimal(std::string_view text, double& value);

// A vertex line as the converter reads it (see converter_text): three numbers. `is_vertex`
// tells a line that holds nothing, which is no vertex, from a vertex line. False when the
// line is neither.
bool read_vertex_line(std::string_view text, double (&point)[kAxes], bool& is_vertex);

// The copy of a coordinate at or above the largest value a SURF file holds: the negative of
// that value, which the coordinate's own negation would pass.
inline constexpr std::string_view kNegatedLargestCoordinate = "-2147483.647";

// Appends the stored vertex line `raw`, with the sign of each coordinate in `combination`
// turned round; every other byte as stored. A coordinate that the converter reads as the
// largest value a SURF file holds, or more, becomes kNegatedLargestCoordinate.
void append_mirrored_vertex_line(std::string& out, std::string_view raw, unsigned combination);

// One vertex of a binary vertex chunk: x, y, z as little-endian single-precision numbers.
void read_binary_vertex(const char* bytes, double (&point)[kAxes]);
// Negates the coordinates in `combination` by their sign bits, so every value, zero and
// the largest included, keeps its magnitude exactly.
void mirror_binary_vertex(char* bytes, unsigned combination);
// Whether a coordinate on one of the planes `axes` is at or above the largest value a SURF
// file holds, so that its negation, which the SURF file holds as the smallest value, is
// not its exact image.
bool beyond_surf_range(const double (&point)[kAxes], unsigned axes);

}  // namespace transform
