// A buffer that starts small and takes its full size once that is filled: the sizes it goes
// through, the bytes it keeps when it grows, and what it gives back.
#include "platform/growing_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct GrowCase {
  const char* name;
  std::size_t first;
  std::size_t full;
  std::vector<std::size_t> sizes;  // after each grow from none
};

const GrowCase kGrowCases[] = {
    {"FirstThenFull", 4, 32, {4, 32, 32}},
    {"FirstAboveTheFullIsTheFull", 64, 16, {16, 16}},
    {"OneByteAtMost", 8, 1, {1, 1}},
    {"NoneAsked", 0, 0, {1, 1}},
};

TEST(PlatformGrowingBuffer, GrowsFromItsFirstSizeToItsFullSize) {
  for (const GrowCase& c : kGrowCases) {
    platform::GrowingBuffer buffer(c.first, c.full);
    EXPECT_EQ(buffer.size(), 0u) << c.name;
    EXPECT_EQ(buffer.data(), nullptr) << c.name;
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      buffer.grow(0);
      sizes.push_back(buffer.size());
    }
    EXPECT_EQ(sizes, c.sizes) << c.name;
    EXPECT_TRUE(buffer.at_full_size()) << c.name;
  }
}

struct ReserveCase {
  const char* name;
  std::size_t held;    // bytes grown to and written first
  std::size_t wanted;  // then reserved
  std::size_t size;    // the size after it
};

// A buffer of first size 4 and full size 32.
const ReserveCase kReserveCases[] = {
    {"WithinTheSizeHeld", 4, 3, 4},
    {"TheFirstSizeWhereItHoldsThem", 0, 3, 4},
    {"TheFullSizeBeyondTheFirst", 4, 9, 32},
    {"TheFullSizeFromNothing", 0, 5, 32},
    {"ExactlyWhatIsAskedBeyondTheFullSize", 32, 45, 45},
    {"ExactlyWhatIsAskedFromTheFirstSize", 4, 45, 45},
};

TEST(PlatformGrowingBuffer, ReservesTheSizeThatHoldsWhatIsAskedKeepingItsBytes) {
  for (const ReserveCase& c : kReserveCases) {
    platform::GrowingBuffer buffer(4, 32);
    std::string written;
    if (c.held > 0) {
      buffer.reserve(c.held, 0);
      for (std::size_t i = 0; i < c.held; ++i)
        written += static_cast<char>('a' + i % 26);
      written.copy(buffer.data(), written.size());
    }
    buffer.reserve(c.wanted, c.held);
    EXPECT_EQ(buffer.size(), c.size) << c.name;
    EXPECT_EQ(std::string(buffer.data(), c.held), written) << c.name;
  }
}

TEST(PlatformGrowingBuffer, KeepsWhatItHoldsAsItGrowsAndStartsAgainWhenReleased) {
  platform::GrowingBuffer buffer(2, 64);
  std::string written;
  while (!buffer.at_full_size()) {
    std::size_t held = written.size();
    buffer.grow(held);
    ASSERT_EQ(std::string(buffer.data(), held), written);
    for (std::size_t i = held; i < buffer.size(); ++i) {
      char c = static_cast<char>('0' + i % 10);
      buffer.data()[i] = c;
      written += c;
    }
  }
  EXPECT_EQ(written.size(), 64u);
  buffer.release();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.data(), nullptr);
  buffer.grow(0);
  EXPECT_EQ(buffer.size(), 2u);
}

}  // namespace
