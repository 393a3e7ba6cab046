// platform: the key wait's choice among console key events. A pure function of the
// events, so that both systems test it; the Windows console feeds it what it reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Results of the key wait beside a character's code (-128..127).
inline constexpr int kKeySpecial = 0;      // a function or cursor key
inline constexpr int kKeyUnreadable = -1;  // no console to read
// No event so far ends the wait.
inline constexpr int kKeyStillWaiting = 256;

// Virtual-key codes of the keys that end the wait with kKeySpecial.
inline constexpr std::uint16_t kFirstCursorKey = 0x21;  // page up, page down, end, home,
inline constexpr std::uint16_t kLastCursorKey = 0x28;   // and the four arrows
inline constexpr std::uint16_t kInsertKey = 0x2D;
inline constexpr std::uint16_t kDeleteKey = 0x2E;
inline constexpr std::uint16_t kFirstFunctionKey = 0x70;  // F1
inline constexpr std::uint16_t kLastFunctionKey = 0x87;   // F24

struct KeyEvent {
  bool pressed = false;           // a press; a release otherwise
  std::uint16_t virtual_key = 0;  // the key's virtual-key code
  unsigned char character = 0;    // the byte the key gives (code page 932), 0 for none
};

// The result of the first event that ends the wait: a press that gives a character ends
// it with the character's code as a signed 8-bit value (Enter 13), a press of a function
// or cursor key with kKeySpecial. Releases and presses that give neither (a modifier key
// alone) are passed over; kKeyStillWaiting when every event is.
int key_wait_result(const KeyEvent* events, std::size_t count);

}  // namespace platform
