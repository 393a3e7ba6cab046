// core: the console sink of a conversion.
#include "core/console_sink.h"

#include <cstdarg>

#include "platform/console.h"

namespace core {

void ConsoleSink::print(const char* format, ...) const {
  if (mode_ == Mode::kSilent)
    return;
  va_list args;
  va_start(args, format);
  platform::console_vprint(format, args);
  va_end(args);
}

}  // namespace core
