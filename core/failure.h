// core: the one way a conversion fails, in either stage, and where a failure was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct Conversion;

enum class Failure {
  kUnreadable,        // a document the converter cannot read, refused without a message
  kNotMetasequoia,    // no document header line before the model
  kNoObject,          // the document holds no object
  kNoVertex,          // the document holds no vertex
  kCannotCreateWork,  // a work file cannot be created or did not reach the disk whole
  kCannotOpenWork,    // a work file cannot be read back
  kBadMaterialValue,  // a colour value of too many characters
  kSurfNotWhole,      // the SURF file did not reach the disk whole
  kOutOfMemory,       // the system gave the conversion no more memory
};

// The longest text a failure place keeps of what was found there.
inline constexpr std::size_t kPlaceTextMax = 40;

// Where a failure was found, for a front end that names it: the file, the line in it (from
// 1; 0 when the failure belongs to no line) and the text found there, shortened. A failure
// found nowhere in particular has no file.
struct FailurePlace {
  std::string file;
  std::int32_t line = 0;
  std::string text;
  // What is wrong there, in words, where the failure's own description (describe) does not
  // say enough: "vertex chunk outside any object". Empty otherwise.
  std::string what;
  // The system's words for the file call that failed: "No space left on device". Empty for
  // a failure of the model.
  std::string reason;

  bool known() const { return !file.empty(); }
};

// The place in `file` at `line`: `text` without its line end, cut after kPlaceTextMax bytes
// (never inside a two-byte Shift_JIS character) and then marked with "...".
FailurePlace place_in(std::string_view file, std::int32_t line = 0, std::string_view text = {});

// The place of a file call on `file` that failed, with its reason (a platform file error:
// kNoFileError gives none).
FailurePlace place_of_file_error(std::string_view file, int error);

// The failure in words, for a front end that names it: "no vertex in the document".
const char* describe(Failure failure);
// The error number a failure sets.
int error_number_of(Failure failure);

// Records `failure` in the conversion: sets its error number and prints its message, each
// message at most once in a conversion. The first failure of the conversion is kept with
// `place`, where it was found.
void fail(Conversion& conversion, Failure failure, FailurePlace place = {});

}  // namespace core
