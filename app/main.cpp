// app: the program's entry point. Without arguments the dialogue runs on the console until
// the user finishes; with arguments, the command line converts the models they name.
#include "cli/command_line.h"
#include "dialog/conversion_dialog.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  platform::claim_standard_streams();
  platform::console_start();
  std::vector<platform::Argument> arguments = platform::program_arguments(argc, argv);
  int status = 0;
  if (arguments.empty()) {
    dialog::ConversionDialog dialog;
    status = dialog::run_conversion_dialog(dialog);
  } else {
    status = cli::run_command_line(arguments);
  }
  platform::console_flush();
  return status;
}
