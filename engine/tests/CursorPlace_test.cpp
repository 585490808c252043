// A table-type recordset's place survives Delete and a row added again with
// the same key: a walk that replaces each row it visits (Delete, then AddNew
// with the row's keys) visits each row once and ends at EOF (BOF), in the
// order of every kind of unique index, and so does a walk while another
// recordset on the table replaces the rows under it and ahead of it.
#include <cctype>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class CursorPlaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Place.mdb");
    DefineTable(db_.get(), "T", {{"K", dao::dbLong, 0}, {"G", dao::dbLong, 0}, {"T", dao::dbText, 10},
                                 {"V", dao::dbText, 10}});
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "T");
    ASSERT_TRUE(tdf);
    ASSERT_EQ(AddIndex(tdf.get(), "PrimaryKey", "K", true, true), S_OK);
    ASSERT_EQ(AddIndex(tdf.get(), "ByText", "T", false, true), S_OK);
    ASSERT_EQ(AddIndex(tdf.get(), "ByKeyDown", "-K", false, true), S_OK);
    ASSERT_EQ(AddIndex(tdf.get(), "ByGroupThenKeyDown", "G;-K", false, true), S_OK);
    auto rs = OpenTable(db_.get(), "T");
    // K 1..5; T orders them 3 5 1 4 2; G is K's parity.
    const char* texts[] = {"c", "e", "a", "d", "b"};
    for (int k = 1; k <= 5; ++k) Add(rs.get(), k, texts[k - 1], "first");
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  void Add(dao::Recordset* rs, int key, const std::string& text, const std::string& value) {
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("K").get(), OwnedVariant::I4(key).get()), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("G").get(), OwnedVariant::I4(key % 2).get()), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("T").get(), OwnedVariant::Text(text).get()), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("V").get(), OwnedVariant::Text(value).get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK);
  }
  // The current row deleted and added again with the same keys (its text in
  // capitals: the same key to a text index) and a new value.
  void Replace(dao::Recordset* rs) {
    const int key = std::stoi(Collect(rs, "K"));
    std::string text = Collect(rs, "T");
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(rs->Delete(), S_OK);
    Add(rs, key, text, "again");
  }
  // The keys a walk visits, replacing each row as it goes; a walk that comes
  // back to a row it replaced stops after 12 rows.
  std::string ReplacingWalk(dao::Recordset* rs, bool forward) {
    std::string visits;
    if (FAILED(forward ? rs->MoveFirst() : rs->MoveLast())) return "<move failed>";
    for (int visited = 0; !(forward ? Eof(rs) : Bof(rs)) && visited < 12; ++visited) {
      visits += Collect(rs, "K") + " ";
      Replace(rs);
      if (FAILED(forward ? rs->MoveNext() : rs->MovePrevious())) return visits + "<move failed>";
    }
    return visits + (forward ? (Eof(rs) ? "EOF" : "") : (Bof(rs) ? "BOF" : ""));
  }
  HRESULT Seek(dao::Recordset* rs, const char* op, const OwnedVariant& key) {
    const VARIANT& none = omitted_.get();
    return rs->Seek(OwnedBstr(op).get(), key.get(), none, none, none, none, none, none, none, none, none, none,
                    none, none);
  }

  ComPtr<dao::Database> db_;
};

TEST_F(CursorPlaceTest, AWalkThatReplacesEachRowVisitsEachOnceInEveryUniqueOrder) {
  struct Case {
    const char* index;
    const char* forward;
    const char* backward;
  };
  const Case cases[] = {
      {"PrimaryKey", "1 2 3 4 5 EOF", "5 4 3 2 1 BOF"},
      {"ByText", "3 5 1 4 2 EOF", "2 4 1 5 3 BOF"},
      {"ByKeyDown", "5 4 3 2 1 EOF", "1 2 3 4 5 BOF"},
      {"ByGroupThenKeyDown", "4 2 5 3 1 EOF", "1 3 5 2 4 BOF"},
  };
  auto rs = OpenTable(db_.get(), "T");
  for (const auto& c : cases) {
    ASSERT_EQ(rs->put_Index(OwnedBstr(c.index).get()), S_OK);
    EXPECT_EQ(ReplacingWalk(rs.get(), true), c.forward) << c.index;
    EXPECT_EQ(ReplacingWalk(rs.get(), false), c.backward) << c.index;
  }
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(Sqlite3(PathOf("Place.mdb"), "SELECT group_concat(K || T || V, ' ') FROM (SELECT * FROM T ORDER BY K)"),
            "1Cagain 2Eagain 3Aagain 4Dagain 5Bagain\n");
}

TEST_F(CursorPlaceTest, AWalkVisitsEachRowOnceWhileAnotherRecordsetReplacesRowsUnderAndAheadOfIt) {
  for (const char* index : {"PrimaryKey", "ByText"}) {
    auto walker = OpenTable(db_.get(), "T");
    auto writer = OpenTable(db_.get(), "T");
    ASSERT_EQ(walker->put_Index(OwnedBstr(index).get()), S_OK);
    ASSERT_EQ(writer->put_Index(OwnedBstr("ByText").get()), S_OK);
    std::string visits;
    for (int visited = 0; !Eof(walker.get()) && visited < 12; ++visited) {
      visits += Collect(walker.get(), "K") + " ";
      // The walker's row, then the row after it in text order.
      const std::string text = Collect(walker.get(), "T");
      ASSERT_EQ(Seek(writer.get(), "=", OwnedVariant::Text(text)), S_OK);
      Replace(writer.get());
      ASSERT_EQ(Seek(writer.get(), ">", OwnedVariant::Text(text)), S_OK);
      VARIANT_BOOL noMatch = VARIANT_TRUE;
      ASSERT_EQ(writer->get_NoMatch(&noMatch), S_OK);
      if (!noMatch) Replace(writer.get());
      ASSERT_EQ(walker->MoveNext(), S_OK);
    }
    EXPECT_EQ(visits, std::string(index) == "PrimaryKey" ? "1 2 3 4 5 " : "3 5 1 4 2 ") << index;
    EXPECT_TRUE(Eof(walker.get())) << index;
  }
}

}  // namespace
}  // namespace enginetest
