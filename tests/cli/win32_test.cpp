// The command line on Windows: arguments come as UTF-16 and are spelled in Shift_JIS, as
// every name of the program is; a name that Shift_JIS cannot hold is refused, not mangled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/messages.h"
#include "platform/arguments.h"
#include "tests/support/test_support.h"

namespace {

TEST(WindowsArguments, AreSpelledInShiftJisOrMarkedAsNotRepresentable) {
  struct Case {
    const wchar_t* wide;
    std::string text;  // where representable
    bool representable;
  } cases[] = {
      {L"box.mqo", "box.mqo", true},
      {L"my box.mqo", "my box.mqo", true},
      {L"\u7bb1.mqo", "\x94\xa0.mqo", true},  // 箱
      {L"\u30bd", "\x83\x5c", true},          // ソ, whose second byte is that of '\'
      {L"", "", true},
      {L"\ud55c.mqo", "", false},      // a Hangul syllable, which code page 932 lacks
      {L"caf\u00e9.mqo", "", false},   // é, which a best fit would turn into e
      {L"\U0001F600.mqo", "", false},  // beyond the basic plane
  };
  for (const auto& c : cases) {
    platform::Argument argument = platform::argument_from_utf16(c.wide);
    EXPECT_EQ(argument.representable, c.representable) << argument.text;
    if (c.representable) {
      EXPECT_EQ(argument.text, c.text);
    }
  }
}

// A name that Shift_JIS lacks fails that model alone, as a model or as its SURF file.
TEST(WindowsCommandLine, RefusesANameThatShiftJisCannotHold) {
  const std::string box =
      test_support::read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
  const std::string refused = std::string(": ") + cli::kNameNotRepresentable + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // UTF-8
    std::string output;
    std::string errors;
    std::vector<std::string> left;
  } cases[] = {
      {"Model",
       {"\xed\x95\x9c.mqo", "box.mqo"},
       "box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials",
       "mqo2srf: ?.mqo" + refused,
       {"box.mqo", "box.srf"}},
      {"SurfFile",
       {"-o", "\xed\x95\x9c.srf", "box.mqo"},
       "",
       "mqo2srf: ?.srf" + refused,
       {"box.mqo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::write_file("box.mqo", box);
    test_support::Outcome run = test_support::launch({.arguments = c.arguments,
                                                      .utf8_arguments = true,
                                                      .dir = dir.path(),
                                                      .input_kind = test_support::Input::kClosed,
                                                      .capture_errors = true});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(test_support::list_dir("."), c.left);
  }
}

}  // namespace
