// An Edit that changes the key of the current order: after Update the edited
// row is current at its new place, whether or not a value was read before,
// and MoveNext / MovePrevious go on from there, in the rowid order of a
// table another program made (whose INTEGER PRIMARY KEY is its rowid), in
// the counter's order and in the order of unique and non-unique indexes.
#include <cstring>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class EditMovesKeyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    {
      auto db = CreateDatabase("Keys.mdb");
      ComPtr<dao::TableDef> tdf;
      ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text("T").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                   tdf.Out()),
                S_OK);
      ComPtr<dao::Fields> fields;
      ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
      for (const char* name : {"K", "U", "N", "V"}) {
        const bool text = std::string(name) == "V";
        ComPtr<dao::Field> field;
        ASSERT_EQ(tdf->CreateField(OwnedVariant::Text(name).get(), OwnedVariant::I2(text ? dao::dbText : dao::dbLong).get(),
                                   OwnedVariant::I4(text ? 10 : 0).get(), field.Out()),
                  S_OK);
        if (std::string(name) == "K") {
          ASSERT_EQ(field->put_Attributes(dao::dbAutoIncrField), S_OK);
        }
        ASSERT_EQ(fields->Append(field.get()), S_OK);
      }
      ComPtr<dao::TableDefs> tables;
      ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
      ASSERT_EQ(tables->Append(tdf.get()), S_OK);
      ASSERT_EQ(AddIndex(tdf.get(), "PrimaryKey", "K", true, true), S_OK);
      ASSERT_EQ(AddIndex(tdf.get(), "ByU", "U", false, true), S_OK);
      ASSERT_EQ(AddIndex(tdf.get(), "ByN", "N", false, false), S_OK);
      ASSERT_EQ(AddIndex(tdf.get(), "ByNDown", "-N", false, false), S_OK);
      ASSERT_EQ(db->Close(), S_OK);
    }
    // A table of another program: Id is its rowid, and a field DAO may edit.
    ASSERT_EQ(Sqlite3(PathOf("Keys.mdb"), "CREATE TABLE F(Id INTEGER PRIMARY KEY, V TEXT)"), "");
    db_ = OpenDatabase("Keys.mdb");
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  // The table's rows made again: V "a".."e" with keys 10..50 in every key
  // field, added in that order.
  void Refill(const std::string& table) {
    auto rs = OpenTable(db_.get(), table);
    ASSERT_TRUE(rs);
    while (!Eof(rs.get())) {
      ASSERT_EQ(rs->Delete(), S_OK);
      ASSERT_EQ(rs->MoveNext(), S_OK);
    }
    const char* texts[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(rs->AddNew(), S_OK);
      for (const char* key : {"Id", "U", "N"}) {
        if (table == "F" && std::string(key) != "Id") continue;
        if (table == "T" && std::string(key) == "Id") continue;
        ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(key).get(), OwnedVariant::I4((i + 1) * 10).get()), S_OK);
      }
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("V").get(), OwnedVariant::Text(texts[i]).get()), S_OK);
      ASSERT_EQ(rs->Update(), S_OK);
    }
    ASSERT_EQ(rs->Close(), S_OK);
  }

  static bool SameBytes(SAFEARRAY* a, SAFEARRAY* b) {
    if (!a || !b || a->rgsabound[0].cElements != b->rgsabound[0].cElements) return false;
    return std::memcmp(a->pvData, b->pvData, a->rgsabound[0].cElements) == 0;
  }
  // Whether the current row is the one last changed, asked without reading
  // a value: its bookmark is LastModified.
  bool OnLastModified(dao::Recordset* rs) {
    SAFEARRAY* here = nullptr;
    SAFEARRAY* last = nullptr;
    const bool same = SUCCEEDED(rs->get_Bookmark(&here)) && SUCCEEDED(rs->get_LastModified(&last)) &&
                      SameBytes(here, last);
    SafeArrayDestroy(here);
    SafeArrayDestroy(last);
    return same;
  }

  ComPtr<dao::Database> db_;
};

TEST_F(EditMovesKeyTest, AfterAnEditThatMovesTheKeyTheMovesGoOnFromTheRowsNewPlace) {
  struct Case {
    const char* table;
    const char* index;  // "": rowid order
    int steps;          // MoveNext from the first row to "b"
    const char* field;  // the field edited, and its new value
    const char* value;
    const char* next;      // the row after "b" at its new place
    const char* previous;  // and the row before it
  };
  const Case cases[] = {
      // Rowid order, the rowid edited: 10 a, 30 c, 40 d, 45 b, 50 e.
      {"F", "", 1, "Id", "45", "e", "d"},
      // The counter's order: V is no key, "b" stays between "a" and "c".
      {"T", "PrimaryKey", 1, "V", "bb", "c", "a"},
      // A unique index: 10 a, 30 c, 40 d, 45 b, 50 e.
      {"T", "ByU", 1, "U", "45", "e", "d"},
      {"T", "ByU", 1, "U", "5", "a", "BOF"},
      // Equal keys follow in the order rows were added: 10 a, 30 c, 40 b, 40 d, 50 e.
      {"T", "ByN", 1, "N", "40", "d", "c"},
      // Descending: 50 e, 40 b, 40 d, 30 c, 10 a.
      {"T", "ByNDown", 3, "N", "40", "d", "e"},
      {"T", "ByNDown", 3, "N", "60", "e", "BOF"},
  };
  enum class Read { Never, BeforeEdit, AfterUpdate };
  for (const Case& c : cases) {
    for (const Read read : {Read::Never, Read::BeforeEdit, Read::AfterUpdate}) {
      for (const bool forward : {true, false}) {
        const std::string label = std::string(c.table) + " " + c.index + " " + c.field + "=" + c.value + " read " +
                                  std::to_string(static_cast<int>(read)) + (forward ? " next" : " previous");
        Refill(c.table);
        auto rs = OpenTable(db_.get(), c.table);
        ASSERT_TRUE(rs);
        if (*c.index) {
          ASSERT_EQ(rs->put_Index(OwnedBstr(c.index).get()), S_OK) << label;
        }
        for (int step = 0; step < c.steps; ++step) ASSERT_EQ(rs->MoveNext(), S_OK) << label;
        if (read == Read::BeforeEdit) {
          ASSERT_EQ(Collect(rs.get(), "V"), "b") << label;
        }
        ASSERT_EQ(rs->Edit(), S_OK) << label;
        ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(c.field).get(), OwnedVariant::Text(c.value).get()), S_OK) << label;
        ASSERT_EQ(rs->Update(), S_OK) << label;
        EXPECT_TRUE(OnLastModified(rs.get())) << label;
        if (read == Read::AfterUpdate) {
          EXPECT_EQ(Collect(rs.get(), "V"), std::string(c.field) == "V" ? c.value : "b") << label;
        }
        ASSERT_EQ(forward ? rs->MoveNext() : rs->MovePrevious(), S_OK) << label;
        const bool off = forward ? Eof(rs.get()) : Bof(rs.get());
        EXPECT_EQ(off ? std::string(forward ? "EOF" : "BOF") : Collect(rs.get(), "V"), forward ? c.next : c.previous)
            << label;
        // LastModified is the edited row, under its rowid as it is now.
        SAFEARRAY* last = nullptr;
        ASSERT_EQ(rs->get_LastModified(&last), S_OK) << label;
        EXPECT_EQ(rs->put_Bookmark(&last), S_OK) << label;
        SafeArrayDestroy(last);
        EXPECT_EQ(Collect(rs.get(), "V"), std::string(c.field) == "V" ? c.value : "b") << label;
        ASSERT_EQ(rs->Close(), S_OK);
      }
    }
  }
}

TEST_F(EditMovesKeyTest, AnEditOfARowThatHasOnlyItsCounterLeavesItCurrent) {
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(db_->CreateTableDef(OwnedVariant::Text("C").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                tdf.Out()),
            S_OK);
  ComPtr<dao::Field> counter;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("K").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                             counter.Out()),
            S_OK);
  ASSERT_EQ(counter->put_Attributes(dao::dbAutoIncrField), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->Append(counter.get()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
  ASSERT_EQ(tables->Append(tdf.get()), S_OK);
  auto rs = OpenTable(db_.get(), "C");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->Update(), S_OK);
  }
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  EXPECT_TRUE(OnLastModified(rs.get()));
  EXPECT_EQ(Collect(rs.get(), "K"), "1");
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "K"), "2");
  ASSERT_EQ(rs->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
