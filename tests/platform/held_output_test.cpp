// When the console writes out what it holds: at once for the first message, then after a
// pause short enough that the user sees each message come, on a clock that wraps.
#include "platform/held_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tests/support/cases.h"

namespace {

// The longest a message may stay held after a pause in the output, in milliseconds: longer
// and the user would see a line of the stages' log come late.
constexpr std::uint32_t kLongestHold = 100;

// Just before the 32-bit millisecond clock wraps.
constexpr std::uint32_t kBeforeTheWrap = 0xFFFFFFC0u;

struct DueCase {
  const char* name = "";
  std::uint32_t hold_began = 0;                  // the clock when the hold began
  std::optional<std::uint32_t> last_write = {};  // the last write since, if any
  std::uint32_t now = 0;                         // the clock when a message ends
  bool due = false;
};

const DueCase kDueCases[] = {
    {.name = "FirstMessage", .hold_began = 5000, .now = 5000, .due = true},
    {.name = "FirstMessageAtClockZero", .hold_began = 0, .now = 0, .due = true},
    {.name = "JustWritten", .hold_began = 5000, .last_write = 5000, .now = 5000},
    {.name = "AMillisecondAfterTheLastWrite", .hold_began = 5000, .last_write = 5010, .now = 5011},
    {.name = "LongestHoldAfterTheLastWrite",
     .hold_began = 5000,
     .last_write = 5010,
     .now = 5010 + kLongestHold,
     .due = true},
    {.name = "MinutesAfterTheLastWrite",
     .hold_began = 5000,
     .last_write = 5010,
     .now = 5010 + 600000,
     .due = true},
    {.name = "AMillisecondAfterTheLastWriteAcrossTheWrap",
     .hold_began = kBeforeTheWrap,
     .last_write = 0xFFFFFFFFu,
     .now = 0},
    {.name = "LongestHoldAcrossTheWrap",
     .hold_began = kBeforeTheWrap,
     .last_write = kBeforeTheWrap,
     .now = kBeforeTheWrap + kLongestHold,
     .due = true},
};

class HeldOutputDue : public testing::TestWithParam<DueCase> {};

TEST_P(HeldOutputDue, AtTheFirstMessageAndAfterAShortPause) {
  const DueCase& c = GetParam();
  platform::HeldOutputSchedule schedule(c.hold_began);
  if (c.last_write)
    schedule.written(*c.last_write);
  EXPECT_EQ(schedule.due(c.now), c.due);
}

INSTANTIATE_TEST_SUITE_P(Clock, HeldOutputDue, testing::ValuesIn(kDueCases),
                         test_support::CaseName());

}  // namespace
