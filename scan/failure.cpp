// scan: the failure table: what each failure prints and which error number it sets.
#include "scan/failure.h"

#include <iterator>

#include "platform/console.h"
#include "scan/messages.h"

namespace scan {
namespace {

struct FailureEntry {
  Failure failure;
  const char* message;  // nullptr: the failure prints nothing of its own
  int error_number;
  bool surf_not_whole;  // the dialogue then says that the SURF file cannot be created
};

constexpr FailureEntry kFailures[] = {
    {Failure::kUnreadable, nullptr, kErrorUnreadable, false},
    {Failure::kNotMetasequoia, kNotMetasequoiaError, kErrorUnreadable, false},
    {Failure::kNoObject, kNoObjectError, kErrorUnreadable, false},
    {Failure::kNoVertex, kNoVertexError, kErrorUnreadable, false},
    {Failure::kCannotCreateWork, kCannotCreateWorkError, kErrorCannotCreateWork, false},
    {Failure::kCannotOpenWork, kCannotOpenWorkError, kErrorCannotOpenWork, false},
    {Failure::kBadMaterialValue, kTooMuchMaterialValueError, kErrorBadMaterialValue, false},
    {Failure::kSurfNotWhole, nullptr, kErrorCannotCreateWork, true},
};

constexpr bool table_in_order() {
  for (int i = 0; i < static_cast<int>(std::size(kFailures)); ++i) {
    if (static_cast<int>(kFailures[i].failure) != i)
      return false;
  }
  return true;
}
static_assert(table_in_order(), "kFailures is indexed by Failure");
static_assert(std::size(kFailures) <= sizeof(Conversion::failures_printed) * 8);

}  // namespace

void fail(Conversion& conversion, Failure failure) {
  const FailureEntry& entry = kFailures[static_cast<int>(failure)];
  unsigned bit = 1u << static_cast<int>(failure);
  if (entry.message != nullptr && (conversion.failures_printed & bit) == 0)
    platform::console_print(entry.message);
  conversion.failures_printed |= bit;
  conversion.error_number = entry.error_number;
  if (entry.surf_not_whole)
    conversion.surf_write_failed = true;
}

}  // namespace scan
