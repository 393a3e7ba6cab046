// A conversion that a console event interrupts, for the tests of the clean-up on Windows.
// `mqo2srf_console_event_child EVENT FILE` converts m.mqo into s.srf in the current directory
// and, from a second thread, as the system's own thread would, calls the console control
// handler with EVENT ("c" for Ctrl-C, "break" for Ctrl-Break, "close" for the console being
// closed) as soon as FILE, a work file of the conversion, exists. The handler ends the
// program; a conversion that ends first ends it with kConversionOutranTheEvent.
#include <windows.h>

#include <cstring>
#include <thread>
#include <utility>

#include "convert/convert.h"
#include "platform/console.h"
#include "platform/conversion_guard_win32.h"

namespace {

constexpr int kUsage = 2;
constexpr int kConversionOutranTheEvent = 3;
constexpr DWORD kPollMilliseconds = 1;

struct EventName {
  const char* name;
  DWORD event;
};

constexpr EventName kEvents[] = {
    {"c", CTRL_C_EVENT}, {"break", CTRL_BREAK_EVENT}, {"close", CTRL_CLOSE_EVENT}};

bool event_named(const char* name, DWORD& event) {
  for (const EventName& e : kEvents) {
    if (std::strcmp(e.name, name) == 0) {
      event = e.event;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD event = 0;
  if (argc != 3 || !event_named(argv[1], event))
    return kUsage;
  const char* moment = argv[2];
  platform::console_start();
  std::thread deliverer([event, moment] {
    while (GetFileAttributesA(moment) == INVALID_FILE_ATTRIBUTES)
      Sleep(kPollMilliseconds);
    platform::end_on_console_event(event);
  });
  deliverer.detach();
  convert::Model model = convert::model_from_file(
      platform::open_owned_text_file("m.mqo", platform::TextMode::kRead), "m.mqo");
  convert::convert(std::move(model), {.name = "s.srf", .replacing = platform::Replacing::kNothing});
  platform::console_flush();
  return kConversionOutranTheEvent;
}
