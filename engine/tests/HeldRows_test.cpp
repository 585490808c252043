// Rows added while a unique index appeared after the recordset (or the
// connection's definition of its table) was made: each duplicate is refused
// at its own Update, every other Update that answered S_OK is in the file,
// whoever made the index, whenever.
#include <algorithm>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class HeldRowsTest : public EngineTest {
 protected:
  // A unique index "ByText" on Table1's TextField, appended through db.
  void AppendUniqueIndex(dao::Database* db) {
    ComPtr<dao::TableDef> table = TableDefOf(db, "Table1");
    ASSERT_TRUE(table);
    ASSERT_EQ(AddIndex(table.get(), "ByText", "TextField", false, true), S_OK);
  }
  enum class Maker { SameDatabase, SecondDatabase, OtherWorkspace, OtherProgram };
  // The unique index on TextField, made by one of them.
  void MakeUniqueIndex(Maker maker, dao::Database* db) {
    switch (maker) {
      case Maker::SameDatabase: AppendUniqueIndex(db); break;
      case Maker::SecondDatabase: AppendUniqueIndex(OpenDatabase("Held.mdb").get()); break;
      case Maker::OtherWorkspace: {
        auto other = NewWorkspace("Other");
        AppendUniqueIndex(OpenDatabaseIn(other.get(), "Held.mdb").get());
        ASSERT_EQ(other->Close(), S_OK);
        break;
      }
      case Maker::OtherProgram:
        EXPECT_EQ(Sqlite3(PathOf("Held.mdb"), "CREATE UNIQUE INDEX Outside ON Table1(TextField);"), "");
        break;
    }
  }
  std::string FileCount() { return Sqlite3(PathOf("Held.mdb"), "SELECT count(*) FROM Table1;"); }
};

// The forty rows: row 10 repeats row 1. Before, 39 Updates answered
// S_OK, row 33 got 3022 and the file held 8 rows.
TEST_F(HeldRowsTest, ADuplicateIsRefusedAtItsOwnUpdateAndEveryOtherRowIsKept) {
  struct Case {
    const char* who;
    Maker maker;
  };
  const Case cases[] = {
      {"the same Database", Maker::SameDatabase},
      {"a second Database of the workspace", Maker::SecondDatabase},
      {"a Database of another workspace", Maker::OtherWorkspace},
      {"another program", Maker::OtherProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    std::filesystem::remove(PathOf("Held.mdb"));
    {
      auto db = CreateDatabase("Held.mdb");
      DefineTable1(db.get());
      ASSERT_EQ(db->Close(), S_OK);
    }
    auto db = OpenDatabase("Held.mdb");
    // The connection reads the table's definition before the index exists.
    auto rs = OpenTable(db.get(), "Table1");
    MakeUniqueIndex(c.maker, db.get());
    std::vector<std::string> kept;
    for (int row = 1; row <= 40; ++row) {
      const std::string text = row == 10 ? "row 1" : "row " + std::to_string(row);
      ASSERT_EQ(rs->AddNew(), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text(text).get()), S_OK);
      const HRESULT hr = rs->Update();
      if (row == 10) {
        EXPECT_EQ(Dao(hr), dao::errDuplicateKey);
        ASSERT_EQ(rs->CancelUpdate(), S_OK);
      } else {
        EXPECT_EQ(hr, S_OK) << "row " << row << ": " << LastErrorDescription();
        kept.push_back(text);
      }
    }
    EXPECT_EQ(rs->MoveFirst(), S_OK);  // no refusal left over for a later call
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
    EXPECT_EQ(FileCount(), "39\n");
    std::string expected;
    std::sort(kept.begin(), kept.end());
    for (const auto& text : kept) expected += text + "\n";
    EXPECT_EQ(Sqlite3(PathOf("Held.mdb"), "SELECT TextField FROM Table1 ORDER BY TextField;"), expected);
  }
}

// a, b, a, c added after another connection's unique index on the field:
// before, no call failed and the file held a and b.
TEST_F(HeldRowsTest, RowsAfterAnotherSessionsUniqueIndexAreRefusedOneByOne) {
  {
    auto db = CreateDatabase("Held.mdb");
    DefineTable1(db.get());
  }
  auto db = OpenDatabase("Held.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  AddRow(rs.get(), "before");
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);
  auto other = NewWorkspace("Other");
  AppendUniqueIndex(OpenDatabaseIn(other.get(), "Held.mdb").get());
  ASSERT_EQ(other->Close(), S_OK);
  std::vector<HRESULT> answers;
  for (const char* text : {"a", "b", "a", "c"}) {
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text(text).get()), S_OK);
    answers.push_back(rs->Update());
    if (FAILED(answers.back())) {
      ASSERT_EQ(rs->CancelUpdate(), S_OK);
    }
  }
  EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, S_OK, static_cast<HRESULT>(0x800A0BCE), S_OK}));
  rs.Reset();
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(Sqlite3(PathOf("Held.mdb"), "SELECT TextField FROM Table1 ORDER BY TextField;"), "a\nb\nbefore\nc\n");
}

}  // namespace
}  // namespace enginetest
