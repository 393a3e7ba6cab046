// platform: the millisecond clock over CLOCK_MONOTONIC.
#include <ctime>

#include "platform/clock.h"

namespace platform {

std::uint32_t milliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
            static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
  return static_cast<std::uint32_t>(ms);
}

}  // namespace platform
