// srfview: faces put in order of a key of single precision.
#include "srfview/sorting.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

namespace srfview {

namespace {

constexpr int kDigitBits = 8;
constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
constexpr int kKeyBits = 32;
constexpr std::uint32_t kSignBit = std::uint32_t{1} << 31;
// Shorter lists are put in order by std::sort: the radix sort's counts would cost more.
constexpr std::size_t kShortList = 256;

// The key's bits, made to order as unsigned numbers as the keys order as floats: both zeros
// alike, as they compare equal.
std::uint32_t ordered_bits(float key) {
  std::uint32_t bits = key == 0 ? 0 : std::bit_cast<std::uint32_t>(key);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

bool by_key_then_face(const KeyedFace& a, const KeyedFace& b) {
  return std::pair(a.key, a.face) < std::pair(b.key, b.face);
}

// Whether the radix sort gives what std::sort of pairs gives: every key is a number, and
// the faces come in increasing order, which a stable sort keeps for equal keys.
bool radix_sort_agrees(const std::vector<KeyedFace>& faces) {
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (std::isnan(faces[i].key) || (i > 0 && faces[i - 1].face >= faces[i].face))
      return false;
  }
  return true;
}

// A stable radix sort by ordered_bits(), a digit at a time from the lowest; a digit that
// every key shares is passed over.
void radix_sort(std::vector<KeyedFace>& faces) {
  std::vector<std::uint32_t> bits(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    bits[i] = ordered_bits(faces[i].key);
  std::vector<KeyedFace> other(faces.size());
  std::vector<std::uint32_t> other_bits(faces.size());
  for (int shift = 0; shift < kKeyBits; shift += kDigitBits) {
    std::array<std::size_t, kDigits> count{};
    for (std::uint32_t b : bits)
      ++count[(b >> shift) & (kDigits - 1)];
    if (count[(bits[0] >> shift) & (kDigits - 1)] == bits.size())
      continue;
    std::size_t start = 0;
    for (std::size_t& c : count)
      start += std::exchange(c, start);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      std::size_t at = count[(bits[i] >> shift) & (kDigits - 1)]++;
      other[at] = faces[i];
      other_bits[at] = bits[i];
    }
    faces.swap(other);
    bits.swap(other_bits);
  }
}

}  // namespace

void sort_by_key(std::vector<KeyedFace>& faces) {
  if (faces.size() < kShortList || !radix_sort_agrees(faces)) {
    std::sort(faces.begin(), faces.end(), by_key_then_face);
    return;
  }
  radix_sort(faces);
}

}  // namespace srfview
