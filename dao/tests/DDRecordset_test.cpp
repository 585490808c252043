// The recordset's members whose arguments are built rather than passed
// (Seek, FillCache, Move, Requery), what it reads back (BOF/EOF, GetRows),
// and the field's GetChunk.
#include <string>
#include <vector>

#include "dao/tests/FakeWrappers.h"
#include "platform/ole/SafeArray.h"

namespace ddtest {
namespace {

using dao::testing::FakeValue;

class RecordsetTest : public WrapperTest {
 protected:
  // A bookmark as DAO hands them out: bytes 1, 0, 0, 0.
  static SAFEARRAY* NewBookmark() {
    // A four-byte vector with lower bound 0. Only byte 0 is written.
    SAFEARRAY* Array = SafeArrayCreateVector(VT_UI1, 0, 4);
    void* Data = nullptr;
    SafeArrayAccessData(Array, &Data);
    static_cast<BYTE*>(Data)[0] = 1;
    SafeArrayUnaccessData(Array);
    return Array;
  }
};

// Builds the expected Seek entry: the comparison text, then exactly MaxSeekKeys keys padded with
// VT_EMPTY. With thirteen slots, one key is followed by twelve VT_EMPTY.
std::string SeekLine(const std::vector<std::string>& Keys) {
  std::string Line = R"(Recordset#1.Seek(BSTR "=")";
  for (std::size_t I = 0; I < TDDRecordset::MaxSeekKeys; ++I)
    Line += ", " + (I < Keys.size() ? Keys[I] : std::string("VT_EMPTY"));
  return Line + ")";
}

TEST_F(RecordsetTest, SeekSendsThirteenKeysTheMissingOnesEmpty) {
  auto Recordset = Adopt<TDDRecordset>(World);
  Recordset->Seek("=", {Variant("abc")});
  EXPECT_EQ(World.TakeTranscript(), SeekLine({R"(VT_BSTR "abc")"}));

  std::vector<Variant> Thirteen;
  std::vector<std::string> Sent;
  for (int32_t I = 1; I <= 13; ++I) {
    Thirteen.emplace_back(I);
    Sent.push_back("VT_I4 " + std::to_string(I));
  }
  // Thirteen keys fill every slot, so no padding is sent.
  Recordset->Seek("=", Thirteen);
  EXPECT_EQ(World.TakeTranscript(), SeekLine(Sent));

  // An empty key list still sends every slot, all of them VT_EMPTY.
  Recordset->Seek("=", {});
  EXPECT_EQ(World.TakeTranscript(), SeekLine({}));
}

TEST_F(RecordsetTest, SeekWithFourteenKeysRaisesAndSendsNothing) {
  auto Recordset = Adopt<TDDRecordset>(World);
  std::vector<Variant> Fourteen(14, Variant("key"));
  ExpectRaises<Exception>([&] { Recordset->Seek("=", Fourteen); }, "Range Out Of Bounds.");
  EXPECT_EQ(World.TakeTranscript(), "");
  // The keys still read "key" after the failed call, so Seek left its input untouched.
  for (const Variant& Key : Fourteen) EXPECT_EQ(Key.Text(), "key");
  // The count is checked before the interface is asked for.
  auto Unwrapped = ddtest::Unwrapped<TDDRecordset>();
  ExpectRaises<Exception>([&] { Unwrapped->Seek("=", Fourteen); }, "Range Out Of Bounds.");
}

// One FillCache call. Args are the entries passed in; Raised is the expected message, or null when
// the call succeeds.
struct FillCacheCase {
  const char* Name;
  std::vector<TDDValue> Args;
  const char* Sent;  // the two arguments, or null when the call raises
  const char* Raised;
};

class FillCache : public RecordsetTest, public ::testing::WithParamInterface<FillCacheCase> {};

TEST_P(FillCache, SendsRowsAndBookmarkOrRaises) {
  auto Recordset = Adopt<TDDRecordset>(World);
  if (GetParam().Raised != nullptr) {
    ExpectRaises<Exception>([&] { Recordset->FillCache(GetParam().Args); }, GetParam().Raised);
    EXPECT_EQ(World.TakeTranscript(), "");
  } else {
    Recordset->FillCache(GetParam().Args);
    EXPECT_EQ(World.TakeTranscript(), std::string("Recordset#1.FillCache(") + GetParam().Sent + ")");
  }
}

Variant BookmarkVariant() {
  Variant Bookmark;
  // The bookmark as a VT_ARRAY|VT_UI1 variant. Transcripts print its four bytes as 0x01000000.
  Bookmark.Raw().vt = VT_ARRAY | VT_UI1;
  Bookmark.Raw().parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  void* Data = nullptr;
  SafeArrayAccessData(Bookmark.Raw().parray, &Data);
  static_cast<BYTE*>(Data)[0] = 1;
  SafeArrayUnaccessData(Bookmark.Raw().parray);
  return Bookmark;
}

// Only an integer first entry counts as rows: text "50" and Variant(50) are both sent as omitted.
// A second entry must be a Variant bookmark, so a bare 7 raises. A third entry of any kind raises.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillCache,
    ::testing::Values(
        FillCacheCase{"NoEntries", {}, "VT_ERROR 0x80020004, VT_ERROR 0x80020004", nullptr},
        FillCacheCase{"Rows", {50}, "VT_I4 50, VT_ERROR 0x80020004", nullptr},
        FillCacheCase{"TextRows", {std::string("50")}, "VT_ERROR 0x80020004, VT_ERROR 0x80020004", nullptr},
        FillCacheCase{"VariantRows", {Variant(50)}, "VT_ERROR 0x80020004, VT_ERROR 0x80020004", nullptr},
        FillCacheCase{"RowsAndBookmark", {50, BookmarkVariant()}, "VT_I4 50, VT_ARRAY|VT_UI1 0x01000000", nullptr},
        FillCacheCase{"BookmarkNotAVariant", {50, 7}, nullptr, "Invalid Bookmark Argument."},
        FillCacheCase{"ThreeEntries", {50, BookmarkVariant(), 1}, nullptr, "Too Many Arguments"}),
    [](const ::testing::TestParamInfo<FillCacheCase>& Info) { return std::string(Info.param.Name); });

TEST_F(RecordsetTest, MoveLendsTheBookmarkAndMoveToOmitsIt) {
  auto Recordset = Adopt<TDDRecordset>(World);
  Recordset->MoveTo(5);
  const std::string MoveTo = World.TakeTranscript();
  // Move with a null bookmark must send exactly what MoveTo sends.
  Recordset->Move(5, nullptr);
  EXPECT_EQ(World.TakeTranscript(), MoveTo);
  EXPECT_EQ(MoveTo, "Recordset#1.Move(I4 5, VT_ERROR 0x80020004)");

  SAFEARRAY* Bookmark = NewBookmark();
  const long Arrays = OleLiveSafeArrayCount();
  Recordset->Move(-1, Bookmark);
  EXPECT_EQ(World.TakeTranscript(), "Recordset#1.Move(I4 -1, VT_ARRAY|VT_UI1 0x01000000)");
  EXPECT_EQ(OleLiveSafeArrayCount(), Arrays);
  EXPECT_EQ(Bookmark->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(Bookmark), S_OK);
}

TEST_F(RecordsetTest, RequeryLendsTheQueryDefAndAsksItFirst) {
  auto Recordset = Adopt<TDDRecordset>(World);
  auto QueryDef = Adopt<TDDQueryDef>(World);
  Recordset->Requery(QueryDef.get());
  // After Requery the QueryDef's count is 1 again, so the recordset borrowed the interface without
  // keeping a reference.
  EXPECT_EQ(World.RefCount(QueryDef->GetInterface()), 1u);
  World.ClearTranscript();

  auto Missing = Unwrapped<TDDQueryDef>();
  auto NoRecordset = Unwrapped<TDDRecordset>();
  // Both lack a handle, yet the QueryDef message wins, because the argument is checked first. With
  // a valid QueryDef, the recordset's own check raises.
  ExpectRaises<EInvalidInterface>([&] { NoRecordset->Requery(Missing.get()); }, "Invalid Dao QueryDef Interface.");
  ExpectRaises<EInvalidInterface>([&] { NoRecordset->Requery(QueryDef.get()); }, "Invalid Dao Recordset Interface.");
  EXPECT_EQ(World.TakeTranscript(), "");
}

TEST_F(RecordsetTest, BofAndEofAreTrueOnlyForVariantTrue) {
  auto Recordset = Adopt<TDDRecordset>(World);
  // Answers are consumed in order, one per call. Only -1 reads as true; 1 reads as false, so the
  // wrapper compares against -1 rather than against nonzero.
  World.Returns("Recordset.get_EOF", {-1, 0, 1});
  World.Returns("Recordset.get_BOF", {-1, 0, 1});
  const bool Eof[] = {Recordset->EOF(), Recordset->EOF(), Recordset->EOF()};
  const bool Bof[] = {Recordset->BOF(), Recordset->BOF(), Recordset->BOF()};
  EXPECT_TRUE(Eof[0]);
  EXPECT_FALSE(Eof[1]);
  EXPECT_FALSE(Eof[2]);
  EXPECT_TRUE(Bof[0]);
  EXPECT_FALSE(Bof[1]);
  EXPECT_FALSE(Bof[2]);
}

TEST_F(RecordsetTest, GetRowsHandsBackDaoVariantUnconverted) {
  auto Recordset = Adopt<TDDRecordset>(World);
  // GetRows hands back DAO's VARIANT unchanged: a VT_BSTR is read with BstrToText, not as program
  // text.
  World.Returns("Recordset.GetRows", {"abc"});
  Variant Rows = Recordset->GetRows(10);
  EXPECT_EQ(Rows.VarType(), VT_BSTR);
  EXPECT_EQ(BstrToText(Rows.Raw().bstrVal), "abc");
}

TEST_F(RecordsetTest, GetChunkTurnsTextIntoProgramTextAndLeavesTheRest) {
  auto Field = Adopt<TDDField>(World);
  // The first GetChunk answer, text, becomes program text. The second, 7, stays VT_I4 with lVal 7.
  World.Returns("Field.GetChunk", {"abc", 7});
  Variant Text = Field->GetChunk(0, 3);
  ASSERT_TRUE(Text.IsText());
  EXPECT_EQ(Text.Text(), "abc");
  Variant Number = Field->GetChunk(3, 4);
  EXPECT_EQ(Number.VarType(), VT_I4);
  EXPECT_EQ(Number.Raw().lVal, 7);
}

}  // namespace
}  // namespace ddtest
