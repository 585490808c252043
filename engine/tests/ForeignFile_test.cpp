// Files that are not the engine's. A file that is no SQLite database (empty,
// text, a header cut short, a header without its page) is 3343 "Unrecognized
// database format" and stays as it was, byte for byte, with nothing made or
// removed beside it, however it is opened. Another program's SQLite database
// opens as it is: read-only, nothing of it changes; for writing, its rows can
// be changed and its definitions stay its own until a definition is changed
// through the engine, which then adds its own tables.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class ForeignFileTest : public EngineTest {
 protected:
  // Every file of the test's folder with its size and a hash of its bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string bytes = FileBytes(entry.path().string());
      files[entry.path().filename().string()] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(PathOf(name), std::ios::binary);
    out << bytes;
  }
  HRESULT Open(const std::string& name, bool exclusive, bool readOnly, ComPtr<dao::Database>& db) {
    return engine_->OpenDatabase(OwnedBstr(PathOf(name)).get(), OwnedVariant::Bool(exclusive).get(),
                                 OwnedVariant::Bool(readOnly).get(), omitted_.get(), db.Out());
  }
  std::vector<std::string> TableNames(dao::Database* db) {
    ComPtr<dao::TableDefs> tables;
    EXPECT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    SHORT count = 0;
    EXPECT_EQ(tables->get_Count(&count), S_OK);
    std::vector<std::string> names;
    for (SHORT i = 0; i < count; ++i) {
      ComPtr<dao::TableDef> table;
      EXPECT_EQ(tables->get_Item(OwnedVariant::I2(i).get(), table.Out()), S_OK);
      BSTR name = nullptr;
      EXPECT_EQ(table->get_Name(&name), S_OK);
      names.push_back(Utf8FromBstr(name));
      SysFreeString(name);
    }
    return names;
  }

  struct Mode {
    bool exclusive, readOnly;
  };
  static constexpr Mode kModes[] = {{false, false}, {false, true}, {true, false}, {true, true}};
};

TEST_F(ForeignFileTest, AFileThatIsNoDatabaseIsUnrecognizedAndLeftAsItWas) {
  {
    auto db = CreateDatabase("Real.mdb");
    ASSERT_EQ(db->Close(), S_OK);
  }
  const std::string header = FileBytes(PathOf("Real.mdb")).substr(0, 100);
  struct Case {
    const char* name;
    std::string bytes;
    const char* log;     // a -wal beside it, or null
    const char* reason;  // what the description says of it
  };
  const Case cases[] = {
      {"Empty.mdb", "", nullptr, "is empty"},
      {"Text.mdb", "Name,Town\nAda,London\n", nullptr, "is not an SQLite database"},
      {"Short.mdb", std::string("SQLite format 3\0\x10\0\x02\x02", 20), nullptr, "ends inside its header"},
      {"HeaderOnly.mdb", header, nullptr, "ends inside its first page"},
      // SQLite deletes a -wal beside an empty file when it opens it.
      {"EmptyWithLog.mdb", "", "a log of someone's", "is empty"},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    if (c.log) Write(std::string(c.name) + "-wal", c.log);
    const auto before = Folder();
    for (const Mode mode : kModes) {
      const std::string label = std::string(c.name) + (mode.exclusive ? " exclusive" : "") +
                                (mode.readOnly ? " read-only" : "");
      ComPtr<dao::Database> db;
      EXPECT_EQ(Dao(Open(c.name, mode.exclusive, mode.readOnly, db)), dao::errUnrecognizedFormat) << label;
      EXPECT_FALSE(db) << label;
      const std::string description = LastErrorDescription();
      EXPECT_NE(description.find(std::string(c.name) + " " + c.reason), std::string::npos) << description;
      EXPECT_EQ(Folder(), before) << label;
    }
  }
}

TEST_F(ForeignFileTest, AnotherProgramsDatabaseOpensAsItIs) {
  ASSERT_EQ(Sqlite3(PathOf("Other.db"), "CREATE TABLE People(Id INTEGER PRIMARY KEY, Name TEXT); "
                                        "INSERT INTO People(Name) VALUES('Ada'), ('Grace')"),
            "");
  const auto before = Folder();
  for (const Mode mode : kModes) {
    if (!mode.readOnly) continue;
    ComPtr<dao::Database> db;
    ASSERT_EQ(Open("Other.db", mode.exclusive, true, db), S_OK);
    EXPECT_EQ(TableNames(db.get()), std::vector<std::string>{"People"});
    auto rs = OpenTable(db.get(), "People");
    EXPECT_EQ(Collect(rs.get(), "Name"), "Ada");
    EXPECT_EQ(Dao(rs->Edit()), dao::errReadOnly);
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
    EXPECT_EQ(Folder(), before) << "read-only" << (mode.exclusive ? " exclusive" : "");
  }

  // For writing: rows change, the definitions stay the program's own.
  {
    ComPtr<dao::Database> db;
    ASSERT_EQ(Open("Other.db", false, false, db), S_OK);
    auto rs = OpenTable(db.get(), "People");
    ASSERT_EQ(rs->Edit(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("Ada L.").get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK);
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
  }
  EXPECT_EQ(Sqlite3(PathOf("Other.db"), "SELECT group_concat(name, ' ') FROM sqlite_master; "
                                        "SELECT group_concat(Name, ' ') FROM People"),
            "People\nAda L. Grace\n");

  // A table defined through the engine brings the engine's tables (six, MSysDaoQueries and MSysDaoObjectProperties among them).
  {
    ComPtr<dao::Database> db;
    ASSERT_EQ(Open("Other.db", false, false, db), S_OK);
    DefineTable1(db.get());
    EXPECT_EQ(TableNames(db.get()), (std::vector<std::string>{"People", "Table1"}));
    auto rs = OpenTable(db.get(), "Table1");
    AddRow(rs.get(), "new");
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
  }
  EXPECT_EQ(Sqlite3(PathOf("Other.db"), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'MSysDao%' AND type='table'; "
                                        "SELECT TextField FROM Table1; SELECT group_concat(Name, ' ') FROM People"),
            "6\nnew\nAda L. Grace\n");
}

}  // namespace
}  // namespace enginetest
