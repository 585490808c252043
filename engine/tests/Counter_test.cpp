// Counters (dbAutoIncrField) never give a value twice in a table: rows added
// after the last rows were deleted take new numbers, whoever deleted them
// and whether or not the file was closed between, also when the rows are
// written several per INSERT (their numbers are foretold at Update, and
// LastModified finds each). A table made by older builds, whose counter
// gives the largest + 1, still opens and numbers its rows so.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class CounterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Counter.mdb");
    DefineTable1(db_.get());
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  static std::string Text(int i) { return std::string("n").append(std::to_string(i)); }
  // Adds rows "n<i>" and gives the counter of each as LastModified finds it.
  std::vector<long> Add(dao::Recordset* rs, int first, int rows) {
    std::vector<SAFEARRAY*> marks;
    for (int i = first; i < first + rows; ++i) {
      AddRow(rs, Text(i));
      SAFEARRAY* mark = nullptr;
      EXPECT_EQ(rs->get_LastModified(&mark), S_OK);
      marks.push_back(mark);
    }
    std::vector<long> counters;
    for (int i = 0; i < rows; ++i) {
      EXPECT_EQ(rs->put_Bookmark(&marks[static_cast<std::size_t>(i)]), S_OK);
      EXPECT_EQ(Collect(rs, "TextField"), Text(first + i));
      counters.push_back(std::atol(Collect(rs, "IntField").c_str()));
      SafeArrayDestroy(marks[static_cast<std::size_t>(i)]);
    }
    return counters;
  }
  // Deletes the rows from the last back to the counter `from`.
  void DeleteFrom(dao::Recordset* rs, long from) {
    ASSERT_EQ(rs->MoveLast(), S_OK);
    while (!Bof(rs) && std::stol(Collect(rs, "IntField")) >= from) {
      ASSERT_EQ(rs->Delete(), S_OK);
      ASSERT_EQ(rs->MovePrevious(), S_OK);
    }
  }
  static std::vector<long> Range(long first, long last) {
    std::vector<long> values;
    for (long v = first; v <= last; ++v) values.push_back(v);
    return values;
  }

  ComPtr<dao::Database> db_;
};

TEST_F(CounterTest, ACounterNeverGivesAValueTwiceWhoeverDeletedTheLastRows) {
  // 70 rows, the last 40 of them (or all) deleted, then 40 added: held and
  // written several to an INSERT, numbered after the 70.
  struct Case {
    const char* how;
    long deleteFrom;
  };
  const Case cases[] = {
      {"the same recordset", 31},
      {"the same recordset, every row", 1},
      {"the same recordset, then the file closed", 31},
      {"another program", 31},
  };
  long added = 0;  // rows added to the table so far
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto rs = OpenTable(db_.get(), "Table1");
    EXPECT_EQ(Add(rs.get(), 1, 70), Range(added + 1, added + 70));
    added += 70;
    const long from = added - 70 + c.deleteFrom;
    const std::string how = c.how;
    if (how == "another program") {
      ASSERT_EQ(rs->Close(), S_OK);
      ASSERT_EQ(db_->Close(), S_OK);
      ASSERT_EQ(Sqlite3(PathOf("Counter.mdb"), "DELETE FROM Table1 WHERE IntField >= " + std::to_string(from)), "");
    } else {
      DeleteFrom(rs.get(), from);
    }
    if (how.find("closed") != std::string::npos) {
      ASSERT_EQ(rs->Close(), S_OK);
      ASSERT_EQ(db_->Close(), S_OK);
    }
    if (how != "the same recordset" && how != "the same recordset, every row") {
      db_ = OpenDatabase("Counter.mdb");
      rs = OpenTable(db_.get(), "Table1");
    }
    EXPECT_EQ(Add(rs.get(), 1, 40), Range(added + 1, added + 40));
    added += 40;
    ASSERT_EQ(rs->Close(), S_OK);
  }
}

TEST_F(CounterTest, ATableOfAnOlderBuildOpensAndNumbersItsRowsAfterTheLargest) {
  {
    auto rs = OpenTable(db_.get(), "Table1");
    Add(rs.get(), 1, 3);
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db_->Close(), S_OK);
  }
  // The counter as older builds declared it, the rows and the catalogue kept.
  ASSERT_EQ(Sqlite3(PathOf("Counter.mdb"),
                    "ALTER TABLE Table1 RENAME TO Old; "
                    "CREATE TABLE Table1(IntField INTEGER PRIMARY KEY, TextField VARCHAR(30) COLLATE NOCASE); "
                    "INSERT INTO Table1 SELECT * FROM Old; DROP TABLE Old"),
            "");
  db_ = OpenDatabase("Counter.mdb");
  auto rs = OpenTable(db_.get(), "Table1");
  DeleteFrom(rs.get(), 3);
  EXPECT_EQ(Add(rs.get(), 1, 40), Range(3, 42));
  ASSERT_EQ(rs->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
