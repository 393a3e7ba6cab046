// platform: the key wait's choice among console key events.
#include "platform/key_events.h"

namespace platform {
namespace {

bool is_special_key(std::uint16_t key) {
  return (key >= kFirstCursorKey && key <= kLastCursorKey) || key == kInsertKey ||
         key == kDeleteKey || (key >= kFirstFunctionKey && key <= kLastFunctionKey);
}

int event_result(const KeyEvent& event) {
  if (!event.pressed)
    return kKeyStillWaiting;
  if (event.character != 0)
    return static_cast<signed char>(event.character);
  if (is_special_key(event.virtual_key))
    return kKeySpecial;
  return kKeyStillWaiting;
}

}  // namespace

int key_wait_result(const KeyEvent* events, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    int result = event_result(events[i]);
    if (result != kKeyStillWaiting)
      return result;
  }
  return kKeyStillWaiting;
}

}  // namespace platform
