// The character set the console writes the program's Shift_JIS text in, as the locale and
// the kind of stream decide it: the bytes as they are to a file, a pipe or a Shift_JIS
// terminal, UTF-8 to every other terminal.
#include <gtest/gtest.h>

#include "platform/system_console.h"

namespace {

using platform::system_console::form_for_locale;
using platform::system_console::OutputForm;

TEST(ConsoleCharset, TerminalsOfAShiftJisLocaleAloneTakeTheBytes) {
  struct Case {
    const char* locale;
    bool terminal;
    OutputForm form;
  } cases[] = {
      {"C.UTF-8", true, OutputForm::kUtf8},
      {"en_US.utf8", true, OutputForm::kUtf8},
      {"ja_JP.UTF-8@cjknarrow", true, OutputForm::kUtf8},
      // A locale that cannot show Japanese at all: UTF-8, which nearly every terminal shows.
      {"", true, OutputForm::kUtf8},
      {"C", true, OutputForm::kUtf8},
      {"POSIX", true, OutputForm::kUtf8},
      {"C.ANSI_X3.4-1968", true, OutputForm::kUtf8},
      {"en_US.ISO-8859-1", true, OutputForm::kUtf8},
      {"en_US", true, OutputForm::kUtf8},
      // Shift_JIS however the locale spells it.
      {"ja_JP.SJIS", true, OutputForm::kBytes},
      {"ja_JP.sjis", true, OutputForm::kBytes},
      {"ja_JP.Shift_JIS", true, OutputForm::kBytes},
      {"ja_JP.SHIFT-JIS", true, OutputForm::kBytes},
      {"ja_JP.CP932", true, OutputForm::kBytes},
      {"ja_JP.Windows-31J", true, OutputForm::kBytes},
      {"ja_JP.PCK", true, OutputForm::kBytes},
      {"ja_JP.SJIS@modifier", true, OutputForm::kBytes},
      // A name that only begins like one is none.
      {"ja_JP.SJISX", true, OutputForm::kUtf8},
      // Files and pipes keep the bytes whatever the locale.
      {"C.UTF-8", false, OutputForm::kBytes},
      {"C", false, OutputForm::kBytes},
      {"", false, OutputForm::kBytes},
      {"ja_JP.SJIS", false, OutputForm::kBytes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form_for_locale(c.terminal, c.locale), c.form)
        << "\"" << c.locale << "\"" << (c.terminal ? " on a terminal" : " on a pipe");
  }
}

}  // namespace
