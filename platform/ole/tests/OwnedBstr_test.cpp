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

// Assign keeps one BSTR: rewritten where it stands while the length stays,
// and always holding exactly the last text, its length prefix included.
TEST_F(OwnedBstrTest, AssignRewritesOneBstr) {
  const long before = OleLiveBstrCount();
  OwnedBstr text;
  for (const std::u16string_view each : {u"Entry # 8", u"Entry # 9", u"Entry # 10", u"", u"Entry # 100000"}) {
    text.Assign(each);
    EXPECT_EQ(BstrView(text.get()), each);
    EXPECT_EQ(text.get()[each.size()], u'\0');
    EXPECT_EQ(OleLiveBstrCount(), before + 1);
  }
  const BSTR held = text.get();
  text.Assign(u"Entry # 100001");
  EXPECT_EQ(text.get(), held) << "the same length is written in place";
  EXPECT_EQ(text.Text(), "Entry # 100001");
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
