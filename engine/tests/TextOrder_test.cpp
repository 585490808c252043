// Text in DAO's general sort order, through DAO's interfaces: a unique text
// index refuses texts that differ only in case or accents, Seek finds a row
// by any of them, an index walks in the order of base letters; the sqlite3
// tool with the engine's collation module sees the same; files whose text
// columns compare as SQLite's NOCASE keep that order.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Written in this order; ByName orders them so.
const char* const kPlaces[] = {"f", "été", "b", "Eve", "Zürich", "zoo", "Äpfel", "apple"};
constexpr const char* kOrder = "Äpfel apple b été Eve f zoo Zürich ";

class TextOrderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Places.mdb");
    DefineTable(db_.get(), "Places", {{"Name", dao::dbText, 40}});
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "Places");
    ASSERT_TRUE(tdf);
    ASSERT_EQ(AddIndex(tdf.get(), "ByName", "Name", false, true), S_OK);
    rs_ = OpenTable(db_.get(), "Places");
    for (const char* name : kPlaces) ASSERT_EQ(Add(name), S_OK) << name;
    ASSERT_EQ(rs_->put_Index(OwnedBstr("ByName").get()), S_OK);
  }
  void TearDown() override {
    rs_.Reset();
    db_.Reset();
    EngineTest::TearDown();
  }

  // AddNew with Name, Update; a refused Update is cancelled.
  HRESULT Add(const std::string& name) {
    EXPECT_EQ(rs_->AddNew(), S_OK);
    EXPECT_EQ(rs_->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text(name).get()), S_OK);
    const HRESULT hr = rs_->Update();
    if (FAILED(hr)) {
      EXPECT_EQ(rs_->CancelUpdate(), S_OK);
    }
    return hr;
  }
  // The names in the order of the current index, forward or backward.
  std::string Walk(bool forward) {
    std::string order;
    if (FAILED(forward ? rs_->MoveFirst() : rs_->MoveLast())) return "<move failed>";
    while (!(forward ? Eof(rs_.get()) : Bof(rs_.get()))) {
      order += Collect(rs_.get(), "Name") + " ";
      if (FAILED(forward ? rs_->MoveNext() : rs_->MovePrevious())) return order + "<move failed>";
    }
    return order;
  }
  // The name Seek lands on ("" for NoMatch).
  std::string Seek(const char* op, const std::string& key) {
    const VARIANT& none = omitted_.get();
    const HRESULT hr = rs_->Seek(OwnedBstr(op).get(), OwnedVariant::Text(key).get(), none, none, none, none, none,
                                 none, none, none, none, none, none, none);
    if (FAILED(hr)) return "<error " + std::to_string(Dao(hr)) + ">";
    VARIANT_BOOL noMatch = VARIANT_FALSE;
    EXPECT_EQ(rs_->get_NoMatch(&noMatch), S_OK);
    return noMatch ? "" : Collect(rs_.get(), "Name");
  }
  long Count() {
    LONG count = 0;
    EXPECT_EQ(rs_->get_RecordCount(&count), S_OK);
    return count;
  }

  ComPtr<dao::Database> db_;
  ComPtr<dao::Recordset> rs_;
};

TEST_F(TextOrderTest, AUniqueIndexRefusesTextsThatDifferOnlyInCaseOrAccents) {
  struct Case {
    const char* name;
    unsigned error;
  };
  const Case cases[] = {
      {"ZÜRICH", dao::errDuplicateKey}, {"zurich", dao::errDuplicateKey}, {"ÉTÉ", dao::errDuplicateKey},
      {"EVE", dao::errDuplicateKey},    {"APFEL", dao::errDuplicateKey},  {"Zürichsee", 0},
      {"Eva", 0},
  };
  long rows = std::size(kPlaces);
  for (const auto& c : cases) {
    EXPECT_EQ(Dao(Add(c.name)), c.error) << c.name;
    if (c.error == 0) ++rows;
  }
  // An Edit to another row's key is refused the same way.
  ASSERT_EQ(Seek("=", "b"), "b");
  ASSERT_EQ(rs_->Edit(), S_OK);
  ASSERT_EQ(rs_->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("APPLE").get()), S_OK);
  EXPECT_EQ(Dao(rs_->Update()), dao::errDuplicateKey);
  ASSERT_EQ(rs_->CancelUpdate(), S_OK);
  EXPECT_EQ(Count(), rows);
  ASSERT_EQ(rs_->Close(), S_OK);
  EXPECT_EQ(Sqlite3(PathOf("Places.mdb"), "SELECT count(*) FROM Places WHERE Name = 'b'"), "1\n");
}

TEST_F(TextOrderTest, SeekFindsARowByItsTextInAnyCaseAndWithoutAccents) {
  struct Case {
    const char* op;
    const char* key;
    const char* found;  // "" for NoMatch
  };
  const Case cases[] = {
      {"=", "ZÜRICH", "Zürich"}, {"=", "zurich", "Zürich"}, {"=", "ETE", "été"},   {"=", "äpfel", "Äpfel"},
      {"=", "EVE", "Eve"},       {"=", "Zuerich", ""},      {">=", "E", "été"},    {">", "ETE", "Eve"},
      {"<", "F", "Eve"},         {"<=", "Ève", "Eve"},      {">", "Zurich", ""},   {"<", "apfel", ""},
      {">=", "A", "Äpfel"},      {">", "apfel", "apple"},
  };
  for (const auto& c : cases) EXPECT_EQ(Seek(c.op, c.key), c.found) << c.op << " " << c.key;
}

TEST_F(TextOrderTest, AnIndexWalksTextInTheOrderOfBaseLettersBothWays) {
  EXPECT_EQ(Walk(true), kOrder);
  EXPECT_EQ(Walk(false), "Zürich zoo f Eve été b apple Äpfel ");
  // A new recordset, and one on a file opened again, walk the same.
  ASSERT_EQ(rs_->Close(), S_OK);
  db_.Reset();
  db_ = OpenDatabase("Places.mdb");
  rs_ = OpenTable(db_.get(), "Places");
  ASSERT_EQ(rs_->put_Index(OwnedBstr("ByName").get()), S_OK);
  EXPECT_EQ(Walk(true), kOrder);
}

TEST_F(TextOrderTest, TheSqliteToolWithTheModuleChecksSortsAndRefusesAsTheEngine) {
  ASSERT_EQ(rs_->Close(), S_OK);
  ASSERT_EQ(db_->Close(), S_OK);
  const std::string path = PathOf("Places.mdb");
  EXPECT_EQ(Sqlite3(path, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sqlite3(path, "SELECT group_concat(Name, ' ') || ' ' FROM (SELECT Name FROM Places ORDER BY Name)"),
            std::string(kOrder) + "\n");
  EXPECT_NE(Sqlite3(path, "INSERT INTO Places(Name) VALUES('ZURICH')").find("UNIQUE constraint failed"),
            std::string::npos);
  EXPECT_EQ(Sqlite3(path, "SELECT count(*) FROM Places WHERE Name = 'zurich'"), "1\n");
}

// A file made by earlier builds: its text columns say COLLATE NOCASE (ASCII
// case only). It keeps that order, and the engine reads and writes it; a
// table defined in it now compares in the general order.
TEST_F(TextOrderTest, FilesWhoseTextComparesWithoutAsciiCaseKeepThatOrder) {
  ASSERT_EQ(rs_->Close(), S_OK);
  ASSERT_EQ(db_->Close(), S_OK);
  db_.Reset();
  const std::string path = PathOf("Places.mdb");
  ASSERT_EQ(Sqlite3(path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, "
                          "'COLLATE DaoGeneral', 'COLLATE NOCASE') WHERE tbl_name = 'Places';"),
            "");
  ASSERT_EQ(Sqlite3(path, "REINDEX; PRAGMA integrity_check;"), "ok\n");

  db_ = OpenDatabase("Places.mdb");
  rs_ = OpenTable(db_.get(), "Places");
  ASSERT_EQ(rs_->put_Index(OwnedBstr("ByName").get()), S_OK);
  EXPECT_EQ(Walk(true), "apple b Eve f zoo Zürich Äpfel été ");
  EXPECT_EQ(Seek("=", "ZOO"), "zoo");
  EXPECT_EQ(Seek("=", "ZÜRICH"), "");
  EXPECT_EQ(Dao(Add("ZÜRICH")), 0u);
  EXPECT_EQ(Dao(Add("APPLE")), dao::errDuplicateKey);
  ASSERT_EQ(rs_->Close(), S_OK);
  DefineTable(db_.get(), "New", {{"Name", dao::dbText, 40}});
  rs_ = OpenTable(db_.get(), "New");
  ASSERT_EQ(Add("Zürich"), S_OK);
  ASSERT_EQ(rs_->Close(), S_OK);
  EXPECT_EQ(Sqlite3(path, "SELECT (SELECT count(*) FROM Places WHERE Name = 'zurich'), "
                          "(SELECT count(*) FROM New WHERE Name = 'zurich')"),
            "0|1\n");
}

}  // namespace
}  // namespace enginetest
