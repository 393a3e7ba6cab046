// The text of the command line's lines: decoded from the encoding it comes in, its control
// characters as escapes, encoded in the stream's character set; and the encoding a document
// names for its texts.
#include "cli/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cases.h"

namespace {

using cli::Escaping;
using cli::TextEncoding;
using platform::LineCharset;

struct ShownCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  LineCharset charset;
  Escaping escaping;
  std::string shown;
};

constexpr TextEncoding kSjis = TextEncoding::kShiftJis;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
constexpr LineCharset kToUtf8 = LineCharset::kUtf8;
constexpr LineCharset kToSjis = LineCharset::kShiftJis;
constexpr Escaping kEscaped = Escaping::kControls;
constexpr Escaping kAsItIs = Escaping::kNone;

const ShownCase kShownCases[] = {
    {"AsciiStays", "box.mqo 1.0", kSjis, kToUtf8, kEscaped, "box.mqo 1.0"},
    // 右目
    {"ShiftJisToUtf8", "\x89\x45\x96\xda", kSjis, kToUtf8, kEscaped, "右目"},
    {"ShiftJisStaysShiftJis", "\x89\x45\x96\xda", kSjis, kToSjis, kEscaped, "\x89\x45\x96\xda"},
    // ソ and 表, whose second bytes are those of '\' and '|'.
    {"SecondByteOfBackslash", "\x83\x5c\x95\x5c", kSjis, kToUtf8, kEscaped, "ソ表"},
    // 奸: a lead byte in the C1 range is half of a character, never a control.
    {"LeadByteOfTheC1Range", "\x9b\x40", kSjis, kToUtf8, kEscaped, "奸"},
    {"HalfWidthKatakana", "\xb1", kSjis, kToUtf8, kEscaped, "ｱ"},
    {"BackslashIsABackslash", "a\\b", kSjis, kToUtf8, kEscaped, "a\\b"},
    {"LeadByteAtTheEnd", "a\x83", kSjis, kToUtf8, kEscaped, "a\\x83"},
    {"LeadByteWithoutItsSecond", "\x83\x20", kSjis, kToUtf8, kEscaped, "\\x83 "},
    {"ByteOfNoShiftJisCharacter", "\xfd", kSjis, kToUtf8, kEscaped, "\\xfd"},
    {"TitleSequence", "o\x1b]0;PWNED\x07", kSjis, kToUtf8, kEscaped, "o\\x1b]0;PWNED\\x07"},
    {"LineEnds", "a\nb\rc\td", kSjis, kToUtf8, kEscaped, "a\\nb\\rc\\td"},
    {"NulAndDelete", std::string("a\0b\x7f", 4), kSjis, kToUtf8, kEscaped, "a\\x00b\\x7f"},
    {"OwnTextIsNotEscaped", "a\nb", kSjis, kToUtf8, kAsItIs, "a\nb"},
    {"Utf8Stays", "右目", kUtf8, kToUtf8, kEscaped, "右目"},
    {"Utf8ToShiftJis", "右目", kUtf8, kToSjis, kEscaped, "\x89\x45\x96\xda"},
    {"Utf8ControlOfTheC1Range",
     "a\xc2\x9b"
     "31mb",
     kUtf8, kToUtf8, kEscaped, "a\\u009b31mb"},
    {"Utf8NextLine", "\xc2\x85", kUtf8, kToSjis, kEscaped, "\\u0085"},
    {"CharacterThatShiftJisLacks", "caf\xc3\xa9", kUtf8, kToSjis, kEscaped, "caf\\u00e9"},
    {"CharacterBeyondTheBasicPlane", "\xf0\x9f\x98\x80", kUtf8, kToSjis, kEscaped, "\\U0001f600"},
    {"CharacterBeyondTheBasicPlaneInUtf8", "\xf0\x9f\x98\x80", kUtf8, kToUtf8, kEscaped,
     "\xf0\x9f\x98\x80"},
    {"InvalidUtf8Byte", "a\xff", kUtf8, kToUtf8, kEscaped, "a\\xff"},
    {"OverlongUtf8", "\xc0\xaf", kUtf8, kToUtf8, kEscaped, "\\xc0\\xaf"},
    {"Utf8Surrogate", "\xed\xa0\x80", kUtf8, kToUtf8, kEscaped, "\\xed\\xa0\\x80"},
    {"Utf8CutShort", "\xe5\x8f", kUtf8, kToUtf8, kEscaped, "\\xe5\\x8f"},
    {"ShiftJisReadAsUtf8", "\x89\x45", kUtf8, kToUtf8, kEscaped, "\\x89E"},
    {"UndecodableByteEvenInOwnText", "\xff", kUtf8, kToUtf8, kAsItIs, "\\xff"},
};

class ShownText : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, IsDecodedEscapedAndEncoded) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(cli::shown_text(cli::decode_text(c.bytes, c.encoding), c.charset, c.escaping), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShownText, testing::ValuesIn(kShownCases),
                         test_support::CaseName());

// No byte that the shown text holds can start a control sequence of a terminal: every code
// point below 0x100, decoded from Shift_JIS or UTF-8 and shown in either character set.
TEST(ShownText, HoldsNoControlByteForAnyByte) {
  for (TextEncoding encoding : {kSjis, kUtf8}) {
    for (LineCharset charset : {kToUtf8, kToSjis}) {
      for (int byte = 0; byte < 0x100; ++byte) {
        std::string bytes(1, static_cast<char>(byte));
        std::string shown = cli::shown_text(cli::decode_text(bytes, encoding), charset, kEscaped);
        for (char c : shown) {
          auto b = static_cast<unsigned char>(c);
          EXPECT_TRUE(b >= 0x20 && b != 0x7f) << "byte " << byte << " shown as " << shown;
        }
      }
    }
  }
}

struct DocumentCase {
  const char* name;
  std::string start;
  TextEncoding encoding;
};

const DocumentCase kDocumentCases[] = {
    {"NoCodePage", "Metasequoia Document\nFormat Text Ver 1.0\n\nScene {\n", kSjis},
    {"CodePageUtf8",
     "Metasequoia Document\r\nFormat Text Ver 1.1\r\nCodePage utf8\r\n\r\nScene {\r\n", kUtf8},
    {"CodePageInCapitals", "Metasequoia Document\nFormat Text Ver 1.1\nCodePage UTF-8\n", kUtf8},
    {"CodePageIndented", "Metasequoia Document\nFormat Text Ver 1.1\n\tCodePage  utf8 \n", kUtf8},
    {"CodePage932", "Metasequoia Document\r\nFormat Text Ver 1.1\r\nCodePage 932\r\n", kSjis},
    {"CodePageAfterTheFirstChunk",
     "Metasequoia Document\nFormat Text Ver 1.1\nScene {\n}\nCodePage utf8\n", kSjis},
    {"AnotherWordThatBeginsAlike", "Metasequoia Document\nCodePages utf8\n", kSjis},
    {"CodePageWithoutValue", "Metasequoia Document\nCodePage\nCodePage utf8\n", kUtf8},
    {"Empty", "", kSjis},
};

class DocumentEncoding : public testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentEncoding, IsWhatTheHeaderNames) {
  EXPECT_EQ(cli::encoding_of_document(GetParam().start), GetParam().encoding);
}

INSTANTIATE_TEST_SUITE_P(Headers, DocumentEncoding, testing::ValuesIn(kDocumentCases),
                         test_support::CaseName());

}  // namespace
