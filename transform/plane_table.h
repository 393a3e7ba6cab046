// transform: the mirror planes that the stored vertices of a connected mirror lie on, for the
// numbering of the copies: each copy leaves out the vertices that lie on a plane it mirrors
// in, so a copy's index of a vertex is its stored index less the vertices before it that the
// copy leaves out. Kept in groups of 64 vertices, each with the count of those left out
// before it for every combination of planes, in pages: the page being filled and the pages
// last looked at in memory, the others held (transform/held_bytes.h). Memory therefore stays
// the same however many vertices lie on the planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "transform/held_bytes.h"

namespace transform {

inline constexpr std::size_t kAxes = 3;
inline constexpr std::size_t kCombinations = 8;  // every subset of the three planes

class PlaneTable {
 public:
  // Empty, for the vertices of another object.
  void start();
  // The next stored vertex lies on the planes `planes` (bits of kAxisX, kAxisY, kAxisZ).
  void add(unsigned planes);

  std::int64_t size() const { return size_; }
  // How many stored vertices lie on some plane of `combination`.
  std::int64_t shared(unsigned combination) const { return running_[combination]; }
  // The planes stored vertex `v` (below size()) lies on.
  unsigned planes_of(std::int64_t v);
  // How many stored vertices before `v` lie on some plane of `combination`.
  std::int64_t shared_before(std::int64_t v, unsigned combination);
  // Both at once, for the combinations whose bits are set in `wanted` (bit c for combination
  // c): what one vertex's images in the copies need.
  struct Vertex {
    unsigned planes = 0;
    std::int64_t shared_before[kCombinations] = {};
  };
  Vertex vertex(std::int64_t v, unsigned wanted);
  // False once the held pages could not be written or read.
  bool ok() const { return pages_.ok(); }

 private:
  static constexpr std::int64_t kGroupSize = 64;
  static constexpr std::size_t kGroupsPerPage = 64;
  // The held pages last looked at, each in the slot of its number: enough for faces that
  // name vertices near each other, and few enough to keep memory small.
  static constexpr std::size_t kSlots = 64;
  struct Group {
    std::uint32_t before[kCombinations];  // vertices before the group on a plane of each
    std::uint64_t on[kAxes];              // bit k: the group's vertex k lies on the plane
  };

  const Group& group(std::int64_t g);

  std::vector<Group> tail_;  // the page being filled
  std::int64_t pages_held_ = 0;
  std::vector<Group> slots_;           // kSlots pages of the held ones
  std::vector<std::int64_t> in_slot_;  // the page each slot holds, -1 for none
  HeldBytes pages_;
  std::int64_t size_ = 0;
  std::uint32_t running_[kCombinations] = {};
};

}  // namespace transform
