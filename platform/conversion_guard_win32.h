// platform (Windows): the console control handler of a guarded conversion.
#pragma once

#include <windows.h>

namespace platform {

// Installed while a conversion is guarded; the system calls it on a thread of its own for
// each console event. Ctrl-C, Ctrl-Break and the closing of the console halt the conversion,
// remove its files, print its interrupt line and end the program with the exit code of an
// interrupted program; other events are left to the next handler (FALSE). It never returns
// for an interrupt. The tests call it as the system does.
BOOL WINAPI end_on_console_event(DWORD event);

}  // namespace platform
