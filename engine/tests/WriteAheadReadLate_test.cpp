// Rows that Update hands to the engine several at a time, and walks that
// decode a row only when a value is read: whatever comes next sees every row
// with its own number, and values read late are those of the current row.
#include <vector>

#include "engine/tests/EngineFixture.h"
#include "platform/ole/OwnedVariant.h"

namespace enginetest {
namespace {

class WriteAheadReadLateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Rows.mdb");
    DefineTable1(db_.get());
  }
  void TearDown() override {
    ForgetMarks();
    db_.Reset();
    EngineTest::TearDown();
  }
  void ForgetMarks() {
    for (SAFEARRAY* mark : marks_) SafeArrayDestroy(mark);
    marks_.clear();
  }
  // Adds "<prefix><i>" for i in [first, last], keeping each LastModified.
  void Add(dao::Recordset* rs, int first, int last, const std::string& prefix = "r") {
    for (int i = first; i <= last; ++i) {
      AddRow(rs, prefix + std::to_string(i));
      SAFEARRAY* mark = nullptr;
      ASSERT_EQ(rs->get_LastModified(&mark), S_OK);
      marks_.push_back(mark);
    }
  }
  // "text:counter" of the row each kept bookmark leads to.
  std::vector<std::string> Marked(dao::Recordset* rs) {
    std::vector<std::string> rows;
    for (SAFEARRAY* mark : marks_) {
      SAFEARRAY* copy = mark;
      if (FAILED(rs->put_Bookmark(&copy))) {
        rows.push_back("<bookmark failed>");
        continue;
      }
      rows.push_back(Collect(rs, "TextField") + ":" + Collect(rs, "IntField"));
    }
    return rows;
  }
  static std::vector<std::string> Expected(std::initializer_list<std::pair<int, int>> runs, int firstCounter = 1) {
    std::vector<std::string> rows;
    int counter = firstCounter;
    for (const auto& [first, last] : runs)
      for (int i = first; i <= last; ++i) {
        std::string row = "r";
        row.append(std::to_string(i)).append(":").append(std::to_string(counter++));
        rows.push_back(std::move(row));
      }
    return rows;
  }
  // An index of Table1 on keys ("Text", "-Text;IntField", ...).
  void AddIndex(const std::string& name, const std::string& keys, bool unique) {
    ComPtr<dao::TableDef> table = TableDefOf(db_.get(), "Table1");
    ASSERT_TRUE(table);
    ComPtr<dao::Index> index;
    ASSERT_EQ(table->CreateIndex(OwnedVariant::Text(name).get(), index.Out()), S_OK);
    ASSERT_EQ(index->put_Fields(OwnedVariant::Text(keys).get()), S_OK);
    ASSERT_EQ(index->put_Unique(ole::ToVariantBool(unique)), S_OK);
    ComPtr<dao::Indexes> indexes;
    ASSERT_EQ(table->get_Indexes(indexes.Out()), S_OK);
    ASSERT_EQ(indexes->Append(index.get()), S_OK);
  }
  LONG Count() { return Count(db_.get()); }
  LONG Count(dao::Database* db) {
    auto rs = OpenTable(db, "Table1");
    LONG count = -1;
    EXPECT_EQ(rs->get_RecordCount(&count), S_OK);
    return count;
  }

  ComPtr<dao::Database> db_;
  std::vector<SAFEARRAY*> marks_;
};

TEST_F(WriteAheadReadLateTest, EveryAddedRowKeepsItsNumberAndBookmark) {
  for (const int rows : {1, 2, 3, 31, 33, 255, 256, 257, 300, 513}) {
    SCOPED_TRACE(rows);
    auto db = CreateDatabase("Rows" + std::to_string(rows) + ".mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    ForgetMarks();
    Add(rs.get(), 1, rows);
    EXPECT_EQ(Marked(rs.get()), Expected({{1, rows}}));
    EXPECT_EQ(Count(db.get()), rows);
  }
}

TEST_F(WriteAheadReadLateTest, WhatRunsNextSeesTheRowsJustAdded) {
  auto writer = OpenTable(db_.get(), "Table1");
  auto reader = OpenTable(db_.get(), "Table1");
  Add(writer.get(), 1, 40);
  // Another recordset, the table definition and the writer itself.
  ASSERT_EQ(reader->MoveLast(), S_OK);
  EXPECT_EQ(Collect(reader.get(), "TextField"), "r40");
  ComPtr<dao::TableDef> table = TableDefOf(db_.get(), "Table1");
  ASSERT_TRUE(table);
  Add(writer.get(), 41, 45);
  LONG count = 0;
  ASSERT_EQ(table->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 45);
  Add(writer.get(), 46, 50);
  ASSERT_EQ(writer->MoveLast(), S_OK);
  EXPECT_EQ(Collect(writer.get(), "TextField"), "r50");

  // After the last row is deleted its number is never given again: the rows
  // added after it are numbered after it, and its bookmark finds no row.
  ASSERT_EQ(writer->Delete(), S_OK);
  Add(writer.get(), 51, 90);
  auto expected = Expected({{1, 49}});
  expected.push_back("<bookmark failed>");
  for (const auto& row : Expected({{51, 90}}, 51)) expected.push_back(row);
  EXPECT_EQ(Marked(writer.get()), expected);

  // Another connection sees them once the work is committed.
  ASSERT_EQ(engine_->Idle(OwnedVariant::Omitted().get()), S_OK);
  ComPtr<dao::Database> other = OpenDatabase("Rows.mdb");
  auto outside = OpenTable(other.get(), "Table1");
  ASSERT_EQ(outside->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 89);
}

TEST_F(WriteAheadReadLateTest, ARolledBackLevelTakesItsRowsAlongAndACommittedOneKeepsThem) {
  auto rs = OpenTable(db_.get(), "Table1");
  Add(rs.get(), 1, 10);
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  Add(rs.get(), 11, 50);
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  Add(rs.get(), 51, 90);
  ASSERT_EQ(db_->Rollback(), S_OK);
  EXPECT_EQ(Count(), 50);
  Add(rs.get(), 91, 100);
  ASSERT_EQ(db_->CommitTrans(), S_OK);
  EXPECT_EQ(Count(), 60);
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  Add(rs.get(), 101, 140);
  ASSERT_EQ(db_->Rollback(), S_OK);
  EXPECT_EQ(Count(), 60);
  // The rows kept: r1..r50, then r91..r100.
  for (std::size_t i = 50; i < marks_.size(); ++i) SafeArrayDestroy(marks_[i]);
  marks_.resize(50);
  EXPECT_EQ(Marked(rs.get()), Expected({{1, 50}}));
}

TEST_F(WriteAheadReadLateTest, AUniqueIndexRefusesADuplicateAtItsOwnUpdate) {
  AddIndex("ByText", "TextField", true);

  auto rs = OpenTable(db_.get(), "Table1");
  Add(rs.get(), 1, 40);
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("r7").get()), S_OK);
  EXPECT_EQ(Dao(rs->Update()), static_cast<unsigned>(dao::errDuplicateKey));
  // The refused row stays in the edit buffer: changed, it goes in.
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("r41").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  EXPECT_EQ(Count(), 41);
}

TEST_F(WriteAheadReadLateTest, AValueReadAfterMovesIsThatOfTheCurrentRow) {
  auto writer = OpenTable(db_.get(), "Table1");
  Add(writer.get(), 1, 20);
  ASSERT_EQ(writer->Close(), S_OK);

  auto rs = OpenTable(db_.get(), "Table1");
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r6");
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "IntField"), "7");
  ASSERT_EQ(rs->MoveLast(), S_OK);
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r19");
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("nineteen").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r18");
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "nineteen");

  // In an index's order the walk keeps the key without the other fields.
  AddIndex("ByTextDown", "-TextField", false);
  auto ordered = OpenTable(db_.get(), "Table1");
  ASSERT_EQ(ordered->put_Index(OwnedBstr("ByTextDown").get()), S_OK);
  ASSERT_EQ(ordered->MoveFirst(), S_OK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ordered->MoveNext(), S_OK);
  // Descending text: r9, r8, r7, r6, ...
  EXPECT_EQ(Collect(ordered.get(), "TextField"), "r6");
  ASSERT_EQ(ordered->MoveNext(), S_OK);
  EXPECT_EQ(Collect(ordered.get(), "TextField"), "r5");
}

}  // namespace
}  // namespace enginetest
