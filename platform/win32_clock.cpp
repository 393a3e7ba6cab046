// platform: the millisecond clock of Windows, the multimedia timer's count since start-up.
#include <mmsystem.h>
#include <windows.h>

#include "platform/clock.h"

namespace platform {

std::uint32_t timeGetTime() {
  return static_cast<std::uint32_t>(::timeGetTime());
}

}  // namespace platform
