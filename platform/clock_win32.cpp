// platform: the millisecond clock of Windows, the multimedia timer's count since start-up.
#include <windows.h>
// mmsystem.h needs the types of windows.h before it.
#include <mmsystem.h>

#include "platform/clock.h"

namespace platform {

std::uint32_t milliseconds() {
  return static_cast<std::uint32_t>(::timeGetTime());
}

}  // namespace platform
