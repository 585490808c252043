// A database's name is a file name and nothing else: names that SQLite
// would read as a URI or as a database in memory name files like any other,
// and never reach another file.
#include <unistd.h>

#include <filesystem>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Works in the test's folder, where relative names land, and goes back.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

using DatabaseNameTest = EngineTest;

TEST_F(DatabaseNameTest, NamesSqliteWouldReadAsUrisOrMemoryAreOrdinaryFiles) {
  {
    auto other = CreateDatabase("Other.mdb");
    DefineTable1(other.get());
    auto rs = OpenTable(other.get(), "Table1");
    for (const char* text : {"one", "two", "three"}) AddRow(rs.get(), text);
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(other->Close(), S_OK);
  }
  const std::string otherBytes = FileBytes(PathOf("Other.mdb"));
  const InFolder here(folder_);
  for (const char* name : {"file:Other.mdb", "file:Other.mdb?mode=rwc", ":memory:", "file::memory:",
                           "Other.mdb?mode=memory", "file:Other.mdb#x"}) {
    SCOPED_TRACE(name);
    {
      ComPtr<dao::Database> db;
      ASSERT_EQ(engine_->CreateDatabase(OwnedBstr(name).get(), OwnedBstr(dao::dbLangGeneral).get(), omitted_.get(),
                                        db.Out()),
                S_OK);
      DefineTable(db.get(), "Mine", {{"Text", dao::dbText, 20}});
      ASSERT_EQ(db->Close(), S_OK);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(name)));
    // Opened by the same name, it is that file again, not Other.mdb.
    ComPtr<dao::Database> db;
    ASSERT_EQ(engine_->OpenDatabase(OwnedBstr(name).get(), omitted_.get(), omitted_.get(), omitted_.get(), db.Out()),
              S_OK);
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    ComPtr<dao::TableDef> table;
    EXPECT_EQ(tables->get_Item(OwnedVariant::Text("Mine").get(), table.Out()), S_OK);
    EXPECT_EQ(Dao(tables->get_Item(OwnedVariant::Text("Table1").get(), table.Out())), dao::errItemNotFound);
    ASSERT_EQ(db->Close(), S_OK);
    EXPECT_TRUE(FileBytes(PathOf("Other.mdb")) == otherBytes) << "Other.mdb changed";
  }
  EXPECT_EQ(Sqlite3(PathOf("Other.mdb"), "SELECT TextField FROM Table1 ORDER BY IntField;"), "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace enginetest
