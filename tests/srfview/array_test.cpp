// srfview: the model's growable array keeps what it holds as it grows, shrinks, is copied
// and moved.
#include "srfview/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Numbers = srfview::Array<std::uint32_t>;

std::vector<std::uint32_t> held(const Numbers& a) {
  return {a.begin(), a.end()};
}

// Pushed one by one past many growths, then cut short and grown again.
TEST(Array, KeepsItsElementsAsItGrowsAndShrinks) {
  Numbers a;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < 100000; ++i) {
    a.push_back(i * 7);
    expected.push_back(i * 7);
  }
  ASSERT_EQ(held(a), expected);
  a.truncate(10);
  expected.resize(10);
  EXPECT_EQ(held(a), expected);
  a.resize_for_overwrite(12);
  a[10] = 1;
  a[11] = 2;
  expected.insert(expected.end(), {1, 2});
  EXPECT_EQ(held(a), expected);
  a.clear();
  EXPECT_TRUE(a.empty());
}

TEST(Array, CopiesAndMovesHoldTheSameElements) {
  Numbers a{3, 1, 4, 1, 5};
  Numbers copy = a;
  EXPECT_TRUE(copy == a);
  copy[0] = 9;
  EXPECT_FALSE(copy == a);
  EXPECT_EQ(held(a), (std::vector<std::uint32_t>{3, 1, 4, 1, 5}));
  Numbers moved = std::move(a);
  EXPECT_EQ(held(moved), (std::vector<std::uint32_t>{3, 1, 4, 1, 5}));
  EXPECT_TRUE(a.empty());  // what was moved from is left empty
  moved = copy;
  EXPECT_TRUE(moved == copy);
}

}  // namespace
