// Compacting and repairing files: what the new file holds, what is refused,
// and that a failure leaves nothing under the new name.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Helpers for building a known file and calling CompactDatabase with paths inside the test's
// folder; every call reaches the engine through engine_ and omitted_ from EngineTest.
class MaintenanceTest : public EngineTest {
 protected:
  // Table1 with rows "r1".."rN" (counter 1..N), an index on TextField and a
  // stored query, the file closed.
  void MakeFile(const std::string& name, int rows) {
    auto db = CreateDatabase(name);
    DefineTable1(db.get());
    // ByText is the index the compact and repair tests later select with put_Index, to show it
    // came through.
    Run(db.get(), "CREATE INDEX ByText ON Table1 (TextField)");
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(db->CreateQueryDef(OwnedVariant::Text("Longer").get(),
                                 OwnedVariant::Text("SELECT * FROM Table1 WHERE IntField > 2").get(), query.Out()),
              S_OK);
    auto rs = OpenTable(db.get(), "Table1");
    // Rows are added in order, so row i gets counter i and text "r" + i; the repair test relies on
    // this pairing to check each surviving row.
    for (int i = 1; i <= rows; ++i) AddRow(rs.get(), std::string("r").append(std::to_string(i)));
    ASSERT_EQ(rs->Close(), S_OK);
    // The file must be closed here, because compacting a file that is open anywhere is refused
    // (see the case with the open Database).
    ASSERT_EQ(db->Close(), S_OK);
  }
  void Run(dao::Database* db, const std::string& sql) {
    // ASSERT in a void helper only leaves the helper, so the failure message carries the SQL and
    // the engine's last error description.
    ASSERT_EQ(db->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  }
  HRESULT Compact(const std::string& from, const std::string& to, const VARIANT& locale, const VARIANT& options) {
    // The locale and options go through unchanged; the last argument is left omitted.
    return engine_->CompactDatabase(OwnedBstr(PathOf(from)).get(), OwnedBstr(PathOf(to)).get(), locale, options,
                                    omitted_.get());
  }
};

TEST_F(MaintenanceTest, CompactCopiesEveryObjectAndRowIntoASmallerFileAndCountersGoOn) {
  MakeFile("Big.mdb", 2000);
  {
    auto db = OpenDatabase("Big.mdb");
    // Only counters 1..10 remain, so 1990 of the 2000 rows leave space behind that compacting can
    // drop.
    Run(db.get(), "DELETE FROM Table1 WHERE IntField > 10");
    ASSERT_EQ(db->Close(), S_OK);
  }
  // The source's bytes are kept to prove that compacting leaves them as they were.
  const std::string before = FileBytes(PathOf("Big.mdb"));
  ASSERT_EQ(Compact("Big.mdb", "Small.mdb", OwnedVariant::Text(";LANGID=0x0419;CP=1251;COUNTRY=0").get(),
                    OwnedVariant::I4(64).get()),
            S_OK)
      << LastErrorDescription();
  EXPECT_EQ(FileBytes(PathOf("Big.mdb")), before);  // the source as it was
  EXPECT_LT(std::filesystem::file_size(PathOf("Small.mdb")), before.size() / 2);

  auto db = OpenDatabase("Small.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  ASSERT_EQ(rs->put_Index(OwnedBstr("ByText").get()), S_OK);  // the index came too
  EXPECT_EQ(Texts(rs.get()).size(), 10u);
  AddRow(rs.get(), "next");
  ASSERT_EQ(rs->Seek(OwnedBstr("=").get(), OwnedVariant::Text("next").get(), omitted_.get(), omitted_.get(),
                     omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(),
                     omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get()),
            S_OK);
  // The counter reached 2000 before the deletion, so the next row gets 2001 even though only 10
  // rows remain.
  EXPECT_EQ(Collect(rs.get(), "IntField"), "2001");  // the counter goes on past the deleted rows
  ComPtr<dao::QueryDef> query;
  ComPtr<dao::QueryDefs> queries;
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  EXPECT_EQ(queries->get_Item(OwnedVariant::Text("Longer").get(), query.Out()), S_OK);
  LONG order = 0;
  ASSERT_EQ(db->get_CollatingOrder(&order), S_OK);
  EXPECT_EQ(order, 0x0419);
  OwnedBstr version;
  ASSERT_EQ(db->get_Version(version.Out()), S_OK);
  EXPECT_EQ(version.Text(), "4.0");
  // Another program reads it: an ordinary file in WAL mode, with its own mark.
  EXPECT_EQ(Sqlite3(PathOf("Small.mdb"), "PRAGMA journal_mode;"), "wal\n");
  // The new file carries a user_version of its own, different from the source's.
  EXPECT_NE(Sqlite3(PathOf("Small.mdb"), "PRAGMA user_version;"), Sqlite3(PathOf("Big.mdb"), "PRAGMA user_version;"));
}

// Every refusal is tried before one compact that succeeds, so any file left under New.mdb would
// show up in the folder scan.
TEST_F(MaintenanceTest, CompactRefusesAndLeavesNothingBehind) {
  MakeFile("Src.mdb", 3);
  MakeFile("Taken.mdb", 1);
  const std::string taken = FileBytes(PathOf("Taken.mdb"));
  struct Case {
    const char* from;
    const char* to;
    unsigned error;
  } cases[] = {
      {"Src.mdb", "Taken.mdb", dao::errDatabaseExists},  // never replaced
      {"Src.mdb", "Src.mdb", dao::errDatabaseExists},
      {"Missing.mdb", "New.mdb", 3024},
      {"Src.mdb", "NoFolder/New.mdb", 3044},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from).append(" -> ").append(c.to));
    EXPECT_EQ(Dao(Compact(c.from, c.to, omitted_.get(), omitted_.get())), c.error);
  }
  // Taken.mdb was the destination of the first case and must still hold exactly its own bytes.
  EXPECT_EQ(FileBytes(PathOf("Taken.mdb")), taken);
  EXPECT_EQ(Dao(Compact("Src.mdb", "New.mdb", omitted_.get(), OwnedVariant::I4(dao::dbEncrypt).get())),
            dao::errNotSupported);
  // Open anywhere, in this program or another: refused.
  {
    // The open Database lives only inside this block; once it closes, the final compact of Src.mdb
    // succeeds.
    auto open = OpenDatabase("Src.mdb", false, true);
    EXPECT_EQ(Dao(Compact("Src.mdb", "New.mdb", omitted_.get(), omitted_.get())), 3356u);
  }
  // Any name containing New.mdb counts, so a leftover -wal or other companion file would fail the
  // test too.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf("")))
    EXPECT_EQ(entry.path().filename().string().find("New.mdb"), std::string::npos) << entry.path();
  EXPECT_EQ(Compact("Src.mdb", "New.mdb", omitted_.get(), omitted_.get()), S_OK);
}

TEST_F(MaintenanceTest, RepairLeavesAHealthyFileAloneAndRebuildsADamagedOneKeepingEveryUndamagedRow) {
  MakeFile("Hurt.mdb", 3000);
  const std::string path = PathOf("Hurt.mdb");
  const std::string healthy = FileBytes(path);
  // A repair of a file that is not damaged must leave its bytes unchanged and must not make a
  // .damaged copy.
  ASSERT_EQ(engine_->RepairDatabase(OwnedBstr(path).get()), S_OK) << LastErrorDescription();
  EXPECT_EQ(FileBytes(path), healthy);
  EXPECT_FALSE(std::filesystem::exists(std::string(path).append(".damaged")));

  // A leaf page of Table1's rows, in the middle of them, overwritten.
  const std::string leaf = "FROM dbstat WHERE name = 'Table1' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 5;";
  // OFFSET 5 picks the sixth of Table1's leaf pages in page order, so the damage falls among the
  // rows and not at either end.
  const long page = std::stol(Sqlite3(path, std::string("SELECT pageno ").append(leaf)));
  // ncell is the number of rows on that leaf, which is how many the repair is expected to lose.
  const long cells = std::stol(Sqlite3(path, std::string("SELECT ncell ").append(leaf)));
  const long pageSize = std::stol(Sqlite3(path, "PRAGMA page_size;"));
  ASSERT_GT(cells, 0);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite pages are numbered from 1, so page 7 with 4096-byte pages starts at byte 6 × 4096 =
    // 24576.
    file.seekp((page - 1) * pageSize);
    const std::string garbage(64, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const std::string damaged = FileBytes(path);
  // integrity_check must report a problem before the repair, otherwise the test would prove
  // nothing.
  ASSERT_NE(Sqlite3(path, "PRAGMA integrity_check;"), "ok\n");

  ASSERT_EQ(engine_->RepairDatabase(OwnedBstr(path).get()), S_OK) << LastErrorDescription();
  // The damaged bytes are kept unchanged beside the repaired file.
  EXPECT_EQ(FileBytes(std::string(path).append(".damaged")), damaged);  // kept beside it
  EXPECT_EQ(Sqlite3(path, "PRAGMA integrity_check;"), "ok\n");
  // What was lost, and where the damaged file went, in Errors.
  ComPtr<dao::Errors> errors;
  ASSERT_EQ(engine_->get_Errors(errors.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(errors->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  // The last error's description names the file where the damaged copy went.
  EXPECT_NE(LastErrorDescription().find("Hurt.mdb.damaged"), std::string::npos);

  auto db = OpenDatabase("Hurt.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  long rows = 0;
  while (!Eof(rs.get())) {
    // Each surviving row still pairs "rN" with counter N, so no row was rebuilt from the wrong
    // data.
    EXPECT_EQ(Collect(rs.get(), "TextField"), std::string("r").append(Collect(rs.get(), "IntField")));
    ++rows;
    ASSERT_EQ(rs->MoveNext(), S_OK);
  }
  // Exactly the rows on the overwritten leaf are gone; every other row is kept.
  EXPECT_EQ(rows, 3000 - cells);
  AddRow(rs.get(), "after");
  ASSERT_EQ(rs->MoveLast(), S_OK);
  // The counter goes on at 3001 after the repair.
  EXPECT_EQ(Collect(rs.get(), "IntField"), "3001");
  ASSERT_EQ(rs->put_Index(OwnedBstr("ByText").get()), S_OK);  // the index made again
}

TEST_F(MaintenanceTest, RepairForgetsTheRelationsAndPropertiesOfATableTheFileLost) {
  MakeFile("Lost.mdb", 3);
  const std::string path = PathOf("Lost.mdb");
  {
    auto db = OpenDatabase("Lost.mdb");
    Run(db.get(), "CREATE UNIQUE INDEX ByInt ON Table1 (IntField)");
    Run(db.get(), "CREATE TABLE Child (P LONG CONSTRAINT Owner REFERENCES Table1 (IntField))");
    Run(db.get(), "INSERT INTO Child VALUES (1)");
    ASSERT_EQ(db->Close(), S_OK);
  }
  // Another program drops the child: the parent's triggers still name it.
  ASSERT_EQ(Sqlite3(path, "DROP TABLE Child;"), "");
  // The parent's triggers still name the dropped Child, so this DELETE fails and Sqlite3 returns
  // error output instead of an empty string.
  ASSERT_NE(Sqlite3(path, "DELETE FROM Table1 WHERE IntField = 1;"), "");

  ASSERT_EQ(engine_->RepairDatabase(OwnedBstr(path).get()), S_OK) << LastErrorDescription();
  const std::vector<std::string> notes = ErrorDescriptions();
  ASSERT_FALSE(notes.empty());
  // The first note names relation Owner, whose child table is gone.
  EXPECT_NE(notes.front().find("relation Owner: one of its tables is lost"), std::string::npos) << notes.front();
  EXPECT_EQ(Sqlite3(path, "SELECT count(*) FROM MSysDaoObjectProperties WHERE Object = 'Child';"), "0\n");
  auto db = OpenDatabase("Lost.mdb");
  ComPtr<dao::Relations> relations;
  ASSERT_EQ(db->get_Relations(relations.Out()), S_OK);
  SHORT count = -1;
  ASSERT_EQ(relations->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  // After the repair the same DELETE succeeds, and the name Child can be used for a new table.
  Run(db.get(), "DELETE FROM Table1 WHERE IntField = 1");
  Run(db.get(), "CREATE TABLE Child (P LONG)");
}

}  // namespace
}  // namespace enginetest
