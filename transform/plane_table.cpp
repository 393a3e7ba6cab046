// transform: the plane table, page by page.
#include "transform/plane_table.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace transform {
namespace {

constexpr std::uint64_t kOne = 1;

}  // namespace

void PlaneTable::start() {
  tail_.clear();
  pages_held_ = 0;
  in_slot_.assign(kSlots, -1);
  pages_.clear();
  size_ = 0;
  std::memset(running_, 0, sizeof running_);
}

void PlaneTable::add(unsigned planes) {
  static_assert(std::is_trivially_copyable_v<Group>);
  std::int64_t bit = size_ % kGroupSize;
  if (bit == 0) {
    if (tail_.size() == kGroupsPerPage) {
      pages_.write(std::string_view(reinterpret_cast<const char*>(tail_.data()),
                                    tail_.size() * sizeof(Group)));
      tail_.clear();
      ++pages_held_;
    }
    Group fresh{};
    std::memcpy(fresh.before, running_, sizeof running_);
    tail_.push_back(fresh);
  }
  Group& current = tail_.back();
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((planes >> a & 1u) != 0)
      current.on[a] |= kOne << bit;
  }
  for (unsigned c = 1; c < kCombinations; ++c) {
    if ((planes & c) != 0)
      ++running_[c];
  }
  ++size_;
}

const PlaneTable::Group& PlaneTable::group(std::int64_t g) {
  std::int64_t page = g / static_cast<std::int64_t>(kGroupsPerPage);
  auto within = static_cast<std::size_t>(g % static_cast<std::int64_t>(kGroupsPerPage));
  if (page == pages_held_)
    return tail_[within];
  auto slot = static_cast<std::size_t>(page) % kSlots;
  Group* groups = slots_.data() + slot * kGroupsPerPage;
  if (in_slot_[slot] != page) {
    if (slots_.empty()) {
      slots_.assign(kSlots * kGroupsPerPage, Group{});
      groups = slots_.data() + slot * kGroupsPerPage;
    }
    std::size_t bytes = kGroupsPerPage * sizeof(Group);
    auto offset = static_cast<std::uint64_t>(page) * bytes;
    if (pages_.read_at(offset, reinterpret_cast<char*>(groups), bytes) != bytes)
      std::fill(groups, groups + kGroupsPerPage, Group{});  // pages_ says it failed
    in_slot_[slot] = page;
  }
  return groups[within];
}

unsigned PlaneTable::planes_of(std::int64_t v) {
  const Group& g = group(v / kGroupSize);
  std::int64_t bit = v % kGroupSize;
  unsigned planes = 0;
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((g.on[a] >> bit & kOne) != 0)
      planes |= 1u << a;
  }
  return planes;
}

PlaneTable::Vertex PlaneTable::vertex(std::int64_t v, unsigned wanted) {
  const Group& g = group(v / kGroupSize);
  std::int64_t bit = v % kGroupSize;
  std::uint64_t before = (kOne << bit) - 1;
  Vertex found;
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((g.on[a] >> bit & kOne) != 0)
      found.planes |= 1u << a;
  }
  for (unsigned c = 1; c < kCombinations; ++c) {
    if ((wanted >> c & 1u) == 0)
      continue;
    std::uint64_t on = 0;
    for (std::size_t a = 0; a < kAxes; ++a) {
      if ((c >> a & 1u) != 0)
        on |= g.on[a];
    }
    found.shared_before[c] = static_cast<std::int64_t>(g.before[c]) + std::popcount(on & before);
  }
  return found;
}

std::int64_t PlaneTable::shared_before(std::int64_t v, unsigned combination) {
  const Group& g = group(v / kGroupSize);
  std::int64_t bit = v % kGroupSize;
  std::uint64_t on = 0;
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((combination >> a & 1u) != 0)
      on |= g.on[a];
  }
  std::uint64_t before = (kOne << bit) - 1;
  return static_cast<std::int64_t>(g.before[combination]) + std::popcount(on & before);
}

}  // namespace transform
