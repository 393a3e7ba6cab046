// srfview: text from file names and arguments as messages show it: every control character
// a visible escape, everything else as it is.
#include "srfview/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cases.h"

namespace {

struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

const ShownCase kCases[] = {
    {"PlainName", "dir/model 1.srf", "dir/model 1.srf"},
    {"Empty", "", ""},
    {"TitleSequence", "o\x1b]0;PWNED\a.srf", "o\\x1b]0;PWNED\\x07.srf"},
    {"ColourSequence", "\x1b[31mred", "\\x1b[31mred"},
    {"LineEnds", "a\nb\r\n", "a\\nb\\r\\n"},
    {"Tab", "a\tb", "a\\tb"},
    {"NulAndUnitSeparator", std::string("a\0b\x1f", 4), "a\\x00b\\x1f"},
    {"Delete", "a\x7f", "a\\x7f"},
    {"BackslashKept", "sub.d\\m.srf", "sub.d\\m.srf"},
    {"Japanese", "\xe3\x83\xa2\xe3\x83\x87\xe3\x83\xab.srf",
     "\xe3\x83\xa2\xe3\x83\x87\xe3\x83\xab.srf"},
    {"FourByteCharacter", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"LatinLetter", "caf\xc3\xa9", "caf\xc3\xa9"},
    // C1 controls in UTF-8, the control sequence introducer among them.
    {"FirstC1", "\xc2\x80", "\\u0080"},
    {"ControlSequenceIntroducer",
     "a\xc2\x9b"
     "31m",
     "a\\u009b31m"},
    {"LastC1", "\xc2\x9f", "\\u009f"},
    {"NoBreakSpaceAfterC1Kept", "\xc2\xa0", "\xc2\xa0"},
    // Bytes that are no UTF-8: a lone C1 byte, a lone lead byte, an overlong form, a
    // surrogate, past the last character, a sequence cut short.
    {"LoneC1Byte",
     "a\x9b"
     "31m",
     "a\\x9b31m"},
    {"LoneLeadByte",
     "\xe3"
     "a",
     "\\xe3a"},
    {"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"PastTheLastCharacter", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"CutShort", "\xe3\x83", "\\xe3\\x83"},
    {"ShiftJisName", "\x83\x82\x83\x66\x83\x8b", "\\x83\\x82\\x83f\\x83\\x8b"},
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, ControlCharactersBecomeEscapes) {
  EXPECT_EQ(srfview::shown(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Srfview, Shown, ::testing::ValuesIn(kCases), test_support::CaseName());

// Whatever the bytes, what is shown holds no control character of any kind, in UTF-8 or as
// a byte.
TEST(Shown, NoByteOfAnyValueReachesTheTerminalAsAControl) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      std::string text{static_cast<char>(first), static_cast<char>(second)};
      std::string shown = srfview::shown(text);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        auto c = static_cast<unsigned char>(shown[i]);
        ASSERT_FALSE(c < 0x20 || c == 0x7f) << first << " " << second;
        bool c1 = c == 0xc2 && i + 1 < shown.size() &&
                  static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(shown[i + 1]) <= 0x9f;
        ASSERT_FALSE(c1) << first << " " << second;
        bool lone_c1 =
            c >= 0x80 && c <= 0x9f && (i == 0 || static_cast<unsigned char>(shown[i - 1]) < 0xc2);
        ASSERT_FALSE(lone_c1) << first << " " << second;
      }
    }
  }
}

}  // namespace
