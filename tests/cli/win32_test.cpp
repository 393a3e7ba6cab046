// The command line on Windows: arguments come as UTF-16 and are spelled in UTF-8, so that
// every name the system allows is opened and written under its own characters; the lines on a
// pipe show the characters that Shift_JIS lacks as escapes of their code points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/arguments.h"
#include "tests/support/test_support.h"

namespace {

TEST(WindowsArguments, AreSpelledInUtf8WhateverTheyHold) {
  const struct {
    std::wstring wide;
    std::string text;
  } cases[] = {
      {L"box.mqo", "box.mqo"},
      {L"my box.mqo", "my box.mqo"},
      {L"\u7bb1.mqo", "\xe7\xae\xb1.mqo"},  // 箱
      {L"\u30bd", "\xe3\x82\xbd"},          // ソ
      {L"", ""},
      {L"\ubaa8\ub378.mqo", "\xeb\xaa\xa8\xeb\x8d\xb8.mqo"},  // 모델, which code page 932 lacks
      {L"caf\u00e9.mqo", "caf\xc3\xa9.mqo"},                  // é, never a best fit e
      {L"\U0001F600.mqo", "\xf0\x9f\x98\x80.mqo"},            // beyond the basic plane
      {std::wstring(1, L'\xd800') + L".mqo", "\xed\xa0\x80.mqo"},  // an unpaired surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::argument_from_utf16(c.wide).text, c.text);
}

// Models and SURF files under names that code page 932 lacks convert like any other; on a
// pipe, their lines show those characters as escapes ("\u00e9"), one for each.
TEST(WindowsCommandLine, ConvertsUnderNamesThatShiftJisLacks) {
  const std::string box =
      test_support::read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
  const std::string cafe = "caf\xc3\xa9";                // UTF-8, as the files are named
  const std::string model = "\xeb\xaa\xa8\xeb\x8d\xb8";  // 모델
  const std::string counts = ": 11 vertices, 7 faces, 2 materials";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string model_file;
    std::string output;  // up to the time
    std::vector<std::string> left;
  } cases[] = {
      {"Model",
       {cafe + ".mqo"},
       cafe + ".mqo",
       "caf\\u00e9.mqo -> caf\\u00e9.srf" + counts,
       {cafe + ".mqo", cafe + ".srf"}},
      {"SurfFile",
       {"-o", model + ".srf", "box.mqo"},
       "box.mqo",
       "box.mqo -> \\ubaa8\\ub378.srf" + counts,
       {"box.mqo", model + ".srf"}},
      {"Both",
       {model + ".mqo"},
       model + ".mqo",
       "\\ubaa8\\ub378.mqo -> \\ubaa8\\ub378.srf" + counts,
       {model + ".mqo", model + ".srf"}},
  };
  const std::string reference = [&] {
    test_support::TempDir dir;
    test_support::write_file("box.mqo", box);
    test_support::launch({.arguments = {"box.mqo"}, .dir = dir.path()});
    return test_support::read_file("box.srf");
  }();
  ASSERT_FALSE(reference.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::write_file(c.model_file, box);
    test_support::Outcome run = test_support::launch({.arguments = c.arguments,
                                                      .dir = dir.path(),
                                                      .input_kind = test_support::Input::kClosed,
                                                      .capture_errors = true});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(test_support::list_dir("."), c.left);
    EXPECT_EQ(test_support::read_file(c.left.back()), reference);
  }
}

}  // namespace
