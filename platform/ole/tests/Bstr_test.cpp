/*
 * Tests the BSTR functions against the memory layout they expose: a 4-byte byte count just before
 * the first character, a zero character after the last, and embedded zeros kept as data. Null and
 * an allocated empty string both report length 0 but are different values. OleLiveBstrCount rises
 * by one per allocation and falls by one per free, so a test can check that reallocation replaces
 * a string rather than adding one.
 */
#include <cstring>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

using BstrTest = LeakCheckedTest;

// Copies out the 4 bytes that sit before the first character, the byte-length prefix. For the
// three characters "a\0b" it gives 6, two bytes per UTF-16 unit, not the character count.
std::uint32_t LengthPrefix(BSTR text) {
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - 4, sizeof bytes);
  return bytes;
}

TEST_F(BstrTest, NullAndEmptyAreDifferentValuesOfLengthZero) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  // Even the empty string carries a prefix, here 0, and a terminator at index 0.
  EXPECT_EQ(LengthPrefix(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
  SysFreeString(nullptr);  // ignored
}

TEST_F(BstrTest, CarriesByteLengthPrefixTerminatorAndEmbeddedZeros) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  BSTR bstr = SysAllocStringLen(text, 3);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(LengthPrefix(bstr), 6u);
  EXPECT_EQ(SysStringLen(bstr), 3u);
  EXPECT_EQ(SysStringByteLen(bstr), 6u);
  EXPECT_EQ(std::u16string_view(bstr, 3), std::u16string_view(text, 3));
  EXPECT_EQ(bstr[3], u'\0');
  SysFreeString(bstr);
}

TEST_F(BstrTest, AllocatingWithoutSourceGivesZeroedCharacters) {
  BSTR bstr = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(bstr, nullptr);
  // Reads 5 units, the 4 requested plus the terminator, and expects every one of them to be zero.
  EXPECT_EQ(std::u16string_view(bstr, 5), std::u16string_view(u"\0\0\0\0\0", 5));
  SysFreeString(bstr);
}

TEST_F(BstrTest, LiveCountFollowsAllocationAndFreeing) {
  const long before = OleLiveBstrCount();
  BSTR a = SysAllocString(u"x");
  BSTR b = SysAllocStringLen(u"yz", 2);
  EXPECT_EQ(OleLiveBstrCount(), before + 2);
  SysFreeString(a);
  SysFreeString(b);
  EXPECT_EQ(OleLiveBstrCount(), before);
}

// Rewriting a BSTR: the result always holds exactly the new text; one of
// the same length stays where it is; the live count never moves.
TEST_F(BstrTest, ReallocatingRewritesInPlaceOrReplaces) {
  const long before = OleLiveBstrCount();
  BSTR text = SysAllocString(u"Entry # 9");
  // Growing from 9 to 10 characters; the check reads 11 units so that the terminator at index 10
  // is covered too.
  ASSERT_NE(SysReAllocStringLen(&text, u"Entry # 10", 10), 0);  // same size class
  EXPECT_EQ(std::u16string_view(text, 11), std::u16string_view(u"Entry # 10\0", 11));
  ASSERT_NE(SysReAllocStringLen(&text, u"Entry # 11", 10), 0);  // same length
  EXPECT_EQ(std::u16string_view(text), u"Entry # 11");
  // 10 characters at 2 bytes each gives the prefix 20.
  EXPECT_EQ(LengthPrefix(text), 20u);

  const BSTR same = text;
  ASSERT_NE(SysReAllocStringLen(&text, u"Entry # 12", 10), 0);
  // Rewriting with text of the same length must keep the same pointer.
  EXPECT_EQ(text, same);

  const std::u16string longText(100, u'x');  // beyond every cached class
  ASSERT_NE(SysReAllocStringLen(&text, longText.data(), 100), 0);
  EXPECT_EQ(SysStringLen(text), 100u);
  EXPECT_EQ(std::u16string_view(text), longText);

  // The source is the last two characters of the string being replaced, so the new text must still
  // come out as "xx" although its source belongs to the old string.
  ASSERT_NE(SysReAllocStringLen(&text, text + 98, 2), 0);  // from its own characters
  EXPECT_EQ(std::u16string_view(text), u"xx");
  ASSERT_NE(SysReAllocStringLen(&text, nullptr, 3), 0);
  // A null source with length 3 gives zeroed characters, as SysAllocStringLen does.
  EXPECT_EQ(std::u16string_view(text, 4), std::u16string_view(u"\0\0\0\0", 4));
  // Exactly one string has been live through every rewrite above.
  EXPECT_EQ(OleLiveBstrCount(), before + 1);
  SysFreeString(text);

  BSTR none = nullptr;  // from null: a new BSTR
  ASSERT_NE(SysReAllocStringLen(&none, u"ab", 2), 0);
  EXPECT_EQ(std::u16string_view(none), u"ab");
  SysFreeString(none);
  // With no address to write into, the call returns 0 and allocates nothing, so the count is back
  // to its starting value.
  EXPECT_EQ(SysReAllocStringLen(nullptr, u"ab", 2), 0);
  EXPECT_EQ(OleLiveBstrCount(), before);
}

}  // namespace
