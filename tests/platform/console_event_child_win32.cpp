// A conversion that a console event interrupts, for the tests of the clean-up on Windows.
// `mqo2srf_console_event_child EVENT FILE` converts m.mqo into s.srf in the current directory
// and, from a second thread, as the system's own thread would, calls the console control
// handler with EVENT ("c" for Ctrl-C, "break" for Ctrl-Break, "close" for the console being
// closed) once FILE, a work file of the conversion, exists: the conversion is held there,
// right after it created the file, until the handler ends the program. A conversion that
// never creates the file ends with kConversionOutranTheEvent.
#include <windows.h>

#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "convert/convert.h"
#include "convert/test_switches.h"
#include "core/work_files.h"
#include "platform/console.h"
#include "platform/conversion_guard_win32.h"

namespace {

constexpr int kUsage = 2;
constexpr int kConversionOutranTheEvent = 3;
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
  const std::string_view moment = argv[2];
  platform::console_start();
  HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (reached == nullptr)
    return kUsage;
  std::thread deliverer([event, reached] {
    WaitForSingleObject(reached, INFINITE);
    platform::end_on_console_event(event);
  });
  deliverer.detach();
  convert::Model model = convert::model_from_file(
      platform::open_owned_text_file("m.mqo", platform::TextMode::kRead), "m.mqo");
  convert::TestSwitches switches;
  switches.on_work_file_created = [moment, reached](core::WorkFile file) {
    if (core::work_file_name(file) != moment)
      return;
    SetEvent(reached);
    Sleep(INFINITE);  // until the handler ends the program
  };
  convert::convert_with_switches(std::move(model),
                                 {.name = "s.srf", .replacing = platform::Replacing::kNothing}, {},
                                 switches);
  platform::console_flush();
  return kConversionOutranTheEvent;
}
