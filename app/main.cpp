// app: the program's entry point. Arguments are not read yet: the dialogue runs on the
// console until the user finishes.
#include "dialog/conversion_dialog.h"
#include "platform/console.h"

int main() {
  platform::console_start();
  dialog::ConversionDialog dialog;
  int status = dialog::run_conversion_dialog(dialog);
  platform::console_flush();
  return status;
}
