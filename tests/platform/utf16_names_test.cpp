// The UTF-8 spelling of names held as UTF-16: every name, unpaired surrogates too, one way
// and back; bytes that spell no name are refused.
#include "platform/utf16_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16Names, EveryNameIsSpelledAndGivenBack) {
  const struct {
    std::u16string name;
    std::string spelling;
  } cases[] = {
      {u"box.mqo", "box.mqo"},
      {u"", ""},
      {u"caf\u00e9.mqo", "caf\xc3\xa9.mqo"},
      {u"\ubaa8\ub378.mqo", "\xeb\xaa\xa8\xeb\x8d\xb8.mqo"},  // 모델
      {u"\u30bd\\\u7bb1", "\xe3\x82\xbd\\\xe7\xae\xb1"},      // ソ\箱
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {std::u16string(1, u'\xd800'), "\xed\xa0\x80"},  // unpaired surrogates
      {std::u16string(1, u'\xdfff'), "\xed\xbf\xbf"},
      {std::u16string({u'\xdc00', u'\xd800'}), "\xed\xb0\x80\xed\xa0\x80"},
      {std::u16string({u'a', u'\xd83d', u'b'}),
       "a\xed\xa0\xbd"
       "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::name_from_utf16(c.name), c.spelling);
    std::u16string back;
    EXPECT_TRUE(platform::utf16_from_name(c.spelling, back)) << c.spelling;
    EXPECT_EQ(back, c.name) << c.spelling;
    char16_t buffer[16];
    EXPECT_EQ(platform::utf16_from_name(c.spelling, buffer, std::size(buffer)), c.name.size());
    EXPECT_EQ(std::u16string(buffer), c.name);
  }
}

TEST(Utf16Names, BytesThatSpellNoNameAreRefused) {
  const char* const cases[] = {
      "\xff",                      // no lead byte
      "\x80",                      // a continuation alone
      "\xc3",                      // cut short
      "\xe3\x81",                  // cut short
      "\xc3\x28",                  // no continuation
      "\xc0\x80",                  // overlong
      "\xe0\x80\x80",              // overlong
      "\xf0\x8f\xbf\xbf",          // overlong
      "\xf4\x90\x80\x80",          // beyond U+10FFFF
      "\xf8\x88\x80\x80\x80",      // five bytes
      "\xed\xa0\xbd\xed\xb8\x80",  // a pair of surrogates spelled apart
  };
  for (const char* spelling : cases) {
    std::u16string out = u"kept";
    EXPECT_FALSE(platform::utf16_from_name(spelling, out)) << spelling;
    EXPECT_EQ(out, u"");
    char16_t buffer[8];
    EXPECT_EQ(platform::utf16_from_name(spelling, buffer, std::size(buffer)),
              platform::kNoUtf16Name);
  }
}

TEST(Utf16Names, ABufferTooSmallForTheNameAndItsZeroIsRefused) {
  char16_t buffer[4];
  EXPECT_EQ(platform::utf16_from_name("abc", buffer, 4), 3u);
  EXPECT_EQ(platform::utf16_from_name("abcd", buffer, 4), platform::kNoUtf16Name);
  EXPECT_EQ(platform::utf16_from_name("ab\xf0\x9f\x98\x80", buffer, 4), platform::kNoUtf16Name);
  EXPECT_EQ(platform::utf16_from_name("", buffer, 0), platform::kNoUtf16Name);
}

}  // namespace
