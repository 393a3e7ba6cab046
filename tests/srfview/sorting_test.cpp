// srfview: faces put in order of their keys as std::sort puts pairs of key and face in
// order, over keys with ties, both zeros, infinities, tiny and huge values, and NaN.
#include "srfview/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<float, std::uint32_t>>;

// The keys' bits beside the faces, so that the two zeros and any NaN compare as they are.
std::vector<std::pair<std::uint32_t, std::uint32_t>> bits(const Pairs& pairs) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& [key, face] : pairs)
    out.emplace_back(std::bit_cast<std::uint32_t>(key), face);
  return out;
}

Pairs as_pairs(const std::vector<srfview::KeyedFace>& v) {
  Pairs pairs;
  for (const srfview::KeyedFace& k : v)
    pairs.emplace_back(k.key, k.face);
  return pairs;
}

// Keys drawn from a few values (so that many tie), or from any of single precision's ranges,
// or with a NaN among them.
float key(std::mt19937& random, int kind) {
  constexpr float kSpecial[] = {0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::denorm_min(),
                                -std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest()};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kSpecial) - 1);
  std::uniform_real_distribution<float> near(-1, 1);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);
  switch (kind) {
    case 0:
      return kSpecial[pick(random)];
    case 1:
      return near(random);
    case 2: {
      float v = std::bit_cast<float>(bits(random));
      return random() % 2 == 0 ? v : -v;
    }
    default:
      return random() % 100 == 0 ? std::numeric_limits<float>::quiet_NaN() : near(random);
  }
}

TEST(Sorting, OrdersAsPairsOfKeyAndFace) {
  std::mt19937 random(11);
  for (std::size_t size : {0u, 1u, 5u, 255u, 256u, 1000u, 70000u}) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<srfview::KeyedFace> faces;
      std::uint32_t face = 0;
      for (std::size_t i = 0; i < size; ++i) {
        face += 1 + static_cast<std::uint32_t>(random() % 3);
        faces.push_back({key(random, kind), face});
      }
      auto expected = as_pairs(faces);
      std::sort(expected.begin(), expected.end());
      srfview::sort_by_key(faces);
      EXPECT_EQ(bits(as_pairs(faces)), bits(expected)) << size << " faces, keys of kind " << kind;
    }
  }
}

}  // namespace
