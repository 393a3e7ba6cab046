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

void ConsoleSink::hold() const {
  if (mode_ == Mode::kConsole)
    platform::console_hold_output();
}

void ConsoleSink::release() const {
  if (mode_ == Mode::kConsole)
    platform::console_release_output();
}

void ConsoleSink::show() const {
  if (mode_ == Mode::kConsole)
    platform::console_flush();
}

void ConsoleSink::keep_up() const {
  if (mode_ == Mode::kConsole)
    platform::console_keep_up();
}

}  // namespace core
