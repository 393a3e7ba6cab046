// dialog: the conversion dialogue, a front end over the one conversion entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/convert.h"
#include "platform/conversion_guard.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace dialog {

// Longest answers the dialogue takes; longer ones are refused and the question is asked
// again. A composed name counts its appended extension.
inline constexpr std::size_t kTokenMax = 39;
inline constexpr std::size_t kNameMax = 39;
inline constexpr std::size_t kOverwriteAnswerMax = 99;
inline constexpr std::size_t kConfirmationAnswerMax = 255;

inline constexpr int kExitFinish = 1;

struct ConversionDialog {
  std::string token;
  std::string mqo_name;   // as typed, in the program's own text (Shift_JIS)
  std::string surf_name;  // as typed
  // The two names as the file layer takes them (platform::file_name_from_text).
  std::string mqo_file_name;
  std::string surf_file_name;
  std::string overwrite_answer;
  std::string confirmation_answer;
  platform::OwnedTextFile mqo_file;  // moved into the conversion, which closes it
  // The file under the SURF name when the dialogue asked whether to overwrite it; none for a
  // new name. Only that file is replaced.
  std::optional<platform::FileIdentity> existing_surf;
  int overwrite_mark = 0;
  convert::Result result;  // of the cycle's conversion
};

static_assert(kNameMax < platform::kGuardedNameSize,
              "a SURF name fits the table of files an interrupt removes");

// Runs cycles until the user finishes; returns the program's exit status.
int run_conversion_dialog(ConversionDialog& dialog);

// The name for a token: the token itself when it holds the extension anywhere
// (case-sensitive), otherwise the token followed by the extension.
std::string compose_name(const std::string& token, const char* extension);

struct ElapsedTime {
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
};

// Minutes, seconds and milliseconds between two readings of the 32-bit millisecond
// clock, taken modulo 2^32 so that a wrap of the clock still gives the true time.
ElapsedTime elapsed_time(std::uint32_t start, std::uint32_t end);

// "%d.%d" of seconds and milliseconds: 5 s 7 ms read "5.7".
std::string elapsed_text(const ElapsedTime& time);

}  // namespace dialog
