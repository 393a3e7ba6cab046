// dialog: the elapsed time between the two clock readings, as minutes and "%d.%d" text.
#include <gtest/gtest.h>

#include <cstdint>

#include "dialog/conversion_dialog.h"

namespace {

struct ElapsedCase {
  std::uint32_t start;
  std::uint32_t end;
  int minutes;
  int seconds;
  int milliseconds;
  const char* text;
};

constexpr std::uint32_t kStart = 1'000'000;
constexpr std::uint32_t kClockTop = 0xFFFFFFFFu;

const ElapsedCase kElapsedCases[] = {
    {kStart, kStart + 65432, 1, 5, 432, "5.432"},
    {kStart, kStart + 65007, 1, 5, 7, "5.7"},
    {kStart, kStart + 7, 0, 0, 7, "0.7"},
    {kStart, kStart + 60000, 1, 0, 0, "0.0"},
    {kStart, kStart + 3600000, 60, 0, 0, "0.0"},
    {kStart, kStart, 0, 0, 0, "0.0"},
    {kStart, kStart + 59999, 0, 59, 999, "59.999"},
    {0, 1000, 0, 1, 0, "1.0"},
    // The 32-bit clock wraps between the readings: 16 ms before the top, 100 ms after it.
    {kClockTop - 15, 100, 0, 0, 116, "0.116"},
    {kClockTop - 59999, 5007, 1, 5, 7, "5.7"},
};

TEST(DialogElapsedTime, MinutesSecondsAndMillisecondsOfTheClockDifference) {
  for (const ElapsedCase& c : kElapsedCases) {
    dialog::ElapsedTime time = dialog::elapsed_time(c.start, c.end);
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end);
    EXPECT_EQ(time.minutes, c.minutes);
    EXPECT_EQ(time.seconds, c.seconds);
    EXPECT_EQ(time.milliseconds, c.milliseconds);
    EXPECT_EQ(dialog::elapsed_text(time), c.text);
  }
}

}  // namespace
