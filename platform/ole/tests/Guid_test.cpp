/*
 * Checks the GUID text form. GuidToString prints the braced, uppercase 8-4-4-4-12 form, and
 * GuidFromString reads it back. The parser also accepts text without braces and in lowercase, and
 * rejects any other shape without writing to its output.
 */
#include "platform/ole/tests/OleTestSupport.h"

namespace {

using GuidTest = LeakCheckedTest;

constexpr GUID kSample{0x00000010, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

TEST_F(GuidTest, PrintsRegistryFormAndReadsItBack) {
  EXPECT_EQ(GuidToString(kSample), "{00000010-0000-0010-8000-00AA006D2EA4}");
  EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  GUID parsed{};
  ASSERT_TRUE(GuidFromString(GuidToString(kSample), &parsed));
  EXPECT_EQ(parsed, kSample);
}

TEST_F(GuidTest, AcceptsMissingBracesAndLowerCase) {
  GUID parsed{};
  // Lowercase hex without braces parses to the same value as the printed form.
  ASSERT_TRUE(GuidFromString("00000010-0000-0010-8000-00aa006d2ea4", &parsed));
  EXPECT_EQ(parsed, kSample);
}

TEST_F(GuidTest, RejectsMalformedTextAndLeavesOutputAlone) {
  const char* const rejected[] = {
      "",
      "{00000010-0000-0010-8000-00AA006D2EA4",    // one brace
      "00000010-0000-0010-8000-00AA006D2EA4}",    // one brace
      "(00000010-0000-0010-8000-00AA006D2EA4)",   // wrong brackets
      "{00000010-0000-0010-8000-00AA006D2EA}",    // short
      "{00000010-0000-0010-8000-00AA006D2EA45}",  // long
      "{0000001G-0000-0010-8000-00AA006D2EA4}",   // not hex
      "{00000010+0000-0010-8000-00AA006D2EA4}",   // separator
      "{000000100000-0010-8000-00AA006D2EA4-}",   // dash misplaced
      " {00000010-0000-0010-8000-00AA006D2EA4}",  // space
  };
  for (const char* text : rejected) {
    // The output starts as IID_IUnknown, so an unchanged value after each rejection shows the
    // parser wrote nothing.
    GUID out = IID_IUnknown;
    EXPECT_FALSE(GuidFromString(text, &out)) << text;
    EXPECT_EQ(out, IID_IUnknown) << text;
  }
}

}  // namespace
