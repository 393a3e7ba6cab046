// platform: the millisecond clock.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds from a monotonic clock, as a 32-bit count that wraps.
std::uint32_t milliseconds();

}  // namespace platform
