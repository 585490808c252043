#include "platform/ole/OwnedBstr.h"

#include <utility>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

// Every test ends with the live BSTR count where it started: a BSTR freed
// twice or never shows there.
using OwnedBstrTest = LeakCheckedTest;

TEST_F(OwnedBstrTest, HoldsProgramTextAsUtf16) {
  const OwnedBstr empty("");
  ASSERT_NE(empty.get(), nullptr) << "empty text gives an empty BSTR, not null";
  EXPECT_EQ(SysStringLen(empty.get()), 0u);
  const OwnedBstr text("\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(std::u16string(text.get(), SysStringLen(text.get())), u"\u00E9t\u00E9");
  EXPECT_EQ(text.Text(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(OwnedBstr().get(), nullptr);
  EXPECT_EQ(OwnedBstr().Text(), "");
}

TEST_F(OwnedBstrTest, OutFreesWhatWasHeldAndKeepsWhatTheCallGives) {
  const long before = OleLiveBstrCount();
  OwnedBstr received("previous");
  BSTR* slot = received.Out();
  EXPECT_EQ(OleLiveBstrCount(), before) << "the previous BSTR is freed before the call";
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(u"given");  // what a getter does
  EXPECT_EQ(received.Text(), "given");
}

TEST_F(OwnedBstrTest, AdoptDetachAndMoveKeepOneOwner) {
  OwnedBstr adopted = OwnedBstr::Adopt(SysAllocString(u"a"));
  OwnedBstr other("b");
  adopted = std::move(other);  // "a" is freed here, "b" changes hands
  EXPECT_EQ(adopted.Text(), "b");
  EXPECT_EQ(other.get(), nullptr);  // a moved-from holder is empty
  BSTR handed = adopted.Detach();
  EXPECT_EQ(adopted.get(), nullptr);
  SysFreeString(handed);  // the caller's now: freed once, here
}

}  // namespace
