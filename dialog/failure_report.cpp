// dialog: the failure report of the dialogue.
#include "dialog/failure_report.h"

#include "dialog/messages.h"
#include "platform/console.h"

namespace dialog {
namespace {

const char* error_line(int error_number) {
  switch (error_number) {
    case core::kErrorUnreadable:
      return kErrorLine1;
    case core::kErrorCannotCreateWork:
      return kErrorLine2;
    case core::kErrorCannotOpenWork:
      return kErrorLine3;
    default:
      return kErrorLine4;
  }
}

}  // namespace

void report_failure(const convert::Failure& failure) {
  if (failure.surf_not_whole)
    platform::console_print(kSurfCannotCreate);
  platform::console_print(kErrorHeader, failure.error_number);
  platform::console_print(error_line(failure.error_number));
  platform::console_print(kSurfRemoved);
  platform::console_print(kSurfRemovedJapanese);
}

}  // namespace dialog
