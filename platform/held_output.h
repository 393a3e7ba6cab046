// platform: when the console's held output is written out, on a clock of milliseconds.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform {

// The moments of the held output's writes (console_hold_output): the first message is due
// at once, and each later one when kHeldOutputInterval milliseconds or more have passed
// since the last write. Readings are of a 32-bit clock that wraps; the difference of two
// readings is right across the wrap.
class HeldOutputSchedule {
 public:
  // The hold began at `now`.
  constexpr explicit HeldOutputSchedule(std::uint32_t now)
      : last_write_(now - kHeldOutputInterval) {}

  // True when what is held is to be written out at `now`.
  constexpr bool due(std::uint32_t now) const {
    return static_cast<std::uint32_t>(now - last_write_) >= kHeldOutputInterval;
  }

  // What was held was written out at `now`.
  constexpr void written(std::uint32_t now) { last_write_ = now; }

 private:
  std::uint32_t last_write_;
};

}  // namespace platform
