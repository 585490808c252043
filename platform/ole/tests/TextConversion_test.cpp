#include "platform/ole/tests/OleTestSupport.h"

namespace {

using TextConversionTest = LeakCheckedTest;

TEST_F(TextConversionTest, RoundTripsEveryEncodingLength) {
  // 1, 2, 3 and 4 bytes in UTF-8; the last is a surrogate pair in UTF-16.
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u16string utf16 = u"A\u00E9\u20AC\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf8ToUtf16(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST_F(TextConversionTest, ReplacesMalformedUtf8PerMaximalSubpart) {
  struct Case {
    const char* name;
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"truncated two-byte at end", "a\xC3", u"a\uFFFD"},
      {"truncated three-byte before ASCII", "\xE2\x82" "b", u"\uFFFDb"},
      {"truncated four-byte at end", "\xF0\x9F\x98", u"\uFFFD"},
      {"lone continuation", "\x80" "x", u"\uFFFDx"},
      {"overlong slash (C0 AF)", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead bytes", "\xF5\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
      {"lead followed by lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << c.name;
}

TEST_F(TextConversionTest, ReplacesUnpairedSurrogates) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD83D})), replacement);                       // high at end
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t{0xDE00}, u'x'}), replacement + "x");                // lone low
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t{0xD83D}, u'x'}), replacement + "x");                // high, no low
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}), replacement + replacement);  // reversed
}

TEST_F(TextConversionTest, BstrHelpersKeepEmptyAndNullApart) {
  BSTR empty = BstrFromUtf8("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_EQ(Utf8FromBstr(nullptr), "");

  BSTR text = BstrFromUtf8(std::string_view("\xC3\xA9t\0\xC3\xA9", 6));
  EXPECT_EQ(SysStringLen(text), 4u);
  EXPECT_EQ(Utf8FromBstr(text), std::string("\xC3\xA9t\0\xC3\xA9", 6));  // all characters, past the zero
  SysFreeString(text);
}

// The ASCII fast paths work eight and four characters at a time: every
// length around those blocks, with one non-ASCII character at every position
// (or none), must convert exactly as the full conversion does: one whose
// UTF-16 unit fits a byte, and ones that do not.
TEST_F(TextConversionTest, BstrHelpersAgreeWithFullConversionAtEveryPositionAndLength) {
  for (const char16_t odd : {u'\u00E9', u'\u0100', u'\u20AC'}) {
    for (std::size_t length = 0; length <= 27; ++length) {
      for (std::size_t special = 0; special <= length; ++special) {
        std::u16string wide;
        for (std::size_t i = 0; i < length; ++i) wide += static_cast<char16_t>(i == special ? odd : u'a' + i);
        const std::string utf8 = Utf16ToUtf8(wide);
        BSTR bstr = BstrFromUtf8(utf8);
        ASSERT_NE(bstr, nullptr);
        EXPECT_EQ(std::u16string(bstr, SysStringLen(bstr)), wide) << length << "/" << special;
        EXPECT_EQ(Utf8FromBstr(bstr), utf8) << length << "/" << special;
        SysFreeString(bstr);
      }
    }
  }
}

}  // namespace
