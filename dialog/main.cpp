// dialog: the program's entry point. No arguments, no configuration: the dialogue runs
// on the console until the user finishes.
#include <csignal>

#include "dialog/conversion_dialog.h"
#include "platform/console.h"

int main() {
  // A reader that goes away must not kill a conversion half-way and leave its work files.
  std::signal(SIGPIPE, SIG_IGN);
  dialog::ConversionDialog dialog;
  int status = dialog::run_conversion_dialog(dialog);
  platform::console_flush();
  return status;
}
