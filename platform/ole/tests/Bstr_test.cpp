#include <cstring>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

using BstrTest = LeakCheckedTest;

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

}  // namespace
