// core: the failure table: what each failure prints and which error number it sets; and the
// place a failure was found.
#include "core/failure.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "core/conversion.h"
#include "core/messages.h"
#include "platform/text_file.h"

namespace core {
namespace {

struct FailureEntry {
  Failure failure;
  const char* message;  // nullptr: the failure prints nothing of its own
  int error_number;
  bool surf_not_whole;      // the dialogue then says that the SURF file cannot be created
  const char* description;  // what describe() gives
};

constexpr FailureEntry kFailures[] = {
    {Failure::kUnreadable, nullptr, kErrorUnreadable, false, kUnreadableDescription},
    {Failure::kNotMetasequoia, kNotMetasequoiaError, kErrorUnreadable, false,
     kNotMetasequoiaDescription},
    {Failure::kNoObject, kNoObjectError, kErrorUnreadable, false, kNoObjectDescription},
    {Failure::kNoVertex, kNoVertexError, kErrorUnreadable, false, kNoVertexDescription},
    {Failure::kCannotCreateWork, kCannotCreateWorkError, kErrorCannotCreateWork, false,
     kCannotCreateWorkDescription},
    {Failure::kCannotOpenWork, kCannotOpenWorkError, kErrorCannotOpenWork, false,
     kCannotOpenWorkDescription},
    {Failure::kBadMaterialValue, kTooMuchMaterialValueError, kErrorBadMaterialValue, false,
     kBadMaterialValueDescription},
    {Failure::kSurfNotWhole, nullptr, kErrorCannotCreateWork, true, kSurfNotWholeDescription},
    // Like a work file that cannot be made, for want of what the system has to give: nothing
    // of the conversion stays.
    {Failure::kOutOfMemory, kOutOfMemoryError, kErrorCannotCreateWork, false,
     kOutOfMemoryDescription},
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

constexpr std::string_view kShortenedMark = "...";

// The two ranges of bytes that begin a two-byte Shift_JIS character.
constexpr unsigned char kLeadBytesFrom = 0x81;
constexpr unsigned char kLeadBytesTo = 0x9f;
constexpr unsigned char kUpperLeadBytesFrom = 0xe0;
constexpr unsigned char kUpperLeadBytesTo = 0xfc;

bool is_lead_byte(unsigned char c) {
  return (c >= kLeadBytesFrom && c <= kLeadBytesTo) ||
         (c >= kUpperLeadBytesFrom && c <= kUpperLeadBytesTo);
}

// How many bytes of `text` fit in kPlaceTextMax without splitting a two-byte character.
std::size_t whole_characters_within_limit(std::string_view text) {
  std::size_t kept = 0;
  while (kept < text.size()) {
    std::size_t width = is_lead_byte(static_cast<unsigned char>(text[kept])) ? 2 : 1;
    if (kept + width > kPlaceTextMax)
      break;
    kept += width;
  }
  return kept;
}

}  // namespace

FailurePlace place_in(std::string_view file, std::int32_t line, std::string_view text) {
  FailurePlace place;
  place.file = file;
  place.line = line;
  if (text.ends_with('\n'))
    text.remove_suffix(1);
  std::size_t kept = whole_characters_within_limit(text);
  place.text = text.substr(0, kept);
  if (kept < text.size())
    place.text += kShortenedMark;
  return place;
}

FailurePlace place_of_file_error(std::string_view file, int error) {
  FailurePlace place = place_in(file);
  place.reason = platform::file_error_text(error);
  return place;
}

const char* describe(Failure failure) {
  return kFailures[static_cast<int>(failure)].description;
}

int error_number_of(Failure failure) {
  return kFailures[static_cast<int>(failure)].error_number;
}

void fail(Conversion& conversion, Failure failure, FailurePlace place) {
  const FailureEntry& entry = kFailures[static_cast<int>(failure)];
  unsigned bit = 1u << static_cast<int>(failure);
  if (entry.message != nullptr && (conversion.failures_printed & bit) == 0)
    conversion.console.print(entry.message);
  conversion.failures_printed |= bit;
  conversion.error_number = entry.error_number;
  if (entry.surf_not_whole)
    conversion.surf_write_failed = true;
  if (!conversion.first_failure) {
    conversion.first_failure = failure;
    conversion.first_failure_place = std::move(place);
  }
}

}  // namespace core
