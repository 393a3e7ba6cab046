// The key wait's choice among console key events: what a Windows console delivers for
// each kind of key, and which event ends the wait.
#include "platform/key_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cases.h"

namespace {

using platform::KeyEvent;

constexpr std::uint16_t kShift = 0x10;
constexpr std::uint16_t kControl = 0x11;
constexpr std::uint16_t kAlt = 0x12;
constexpr std::uint16_t kCapsLock = 0x14;
constexpr std::uint16_t kLeftWindows = 0x5B;
constexpr std::uint16_t kEnter = 0x0D;
constexpr std::uint16_t kKeyA = 0x41;
constexpr std::uint16_t kLeftArrow = 0x25;
constexpr std::uint16_t kPageUp = 0x21;
constexpr std::uint16_t kDown = 0x28;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF12 = 0x7B;
constexpr std::uint16_t kF24 = 0x87;
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kEscape = 0x1B;
constexpr std::uint16_t kJapaneseKey = 0xF3;  // half-width/full-width: a press of no character

KeyEvent press(std::uint16_t key, unsigned char character = 0) {
  return {true, key, character};
}
KeyEvent release(std::uint16_t key, unsigned char character = 0) {
  return {false, key, character};
}

struct EventCase {
  const char* name;
  std::vector<KeyEvent> events;
  int result;
};

const EventCase kCases[] = {
    {"Enter", {press(kEnter, 13)}, 13},
    {"Space", {press(kSpace, ' ')}, 32},
    {"Escape", {press(kEscape, 27)}, 27},
    {"LetterAfterReleaseOfTheLastAnswersEnter", {release(kEnter, 13), press(kKeyA, 'a')}, 'a'},
    {"ShiftedLetterAfterShiftAlone", {press(kShift), press(kKeyA, 'A')}, 'A'},
    {"ControlAltCapsWindowsAlonePassedOver",
     {press(kControl), press(kAlt), press(kCapsLock), press(kLeftWindows), release(kControl),
      press(kJapaneseKey), press(kEnter, 13)},
     13},
    {"HighByteIsNegative", {press(kKeyA, 0xB1)}, static_cast<signed char>(0xB1)},
    {"ByteFFIsMinusOne", {press(kKeyA, 0xFF)}, -1},
    {"CursorKey", {press(kLeftArrow)}, platform::kKeySpecial},
    {"PageUpAfterShift", {press(kShift), press(kPageUp)}, platform::kKeySpecial},
    {"DownArrow", {press(kDown)}, platform::kKeySpecial},
    {"FunctionKeys", {press(kF1)}, platform::kKeySpecial},
    {"F12", {press(kF12)}, platform::kKeySpecial},
    {"F24", {press(kF24)}, platform::kKeySpecial},
    {"Insert", {press(0x2D)}, platform::kKeySpecial},
    {"Delete", {press(0x2E)}, platform::kKeySpecial},
    {"ReleaseOfACharacterKeyPassedOver", {release(kKeyA, 'a'), press(kF1)}, platform::kKeySpecial},
    {"FirstDecidingEventWins", {press(kF1), press(kKeyA, 'a')}, platform::kKeySpecial},
    {"OnlyModifiersAndReleasesKeepWaiting",
     {press(kShift), release(kShift), release(kEnter, 13)},
     platform::kKeyStillWaiting},
    {"NoEventsKeepWaiting", {}, platform::kKeyStillWaiting},
};

class KeyWaitEvents : public testing::TestWithParam<EventCase> {};

TEST_P(KeyWaitEvents, EndTheWaitAsTheKeyGives) {
  const EventCase& c = GetParam();
  EXPECT_EQ(platform::key_wait_result(c.events.data(), c.events.size()), c.result);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyWaitEvents, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
