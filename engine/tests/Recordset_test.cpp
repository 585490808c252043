// Table-type recordsets: positions, editing, values, bookmarks, indexes and
// Seek, and DAO's errors from each.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Expected for the two refused puts below: a value for the counter field, and text put into a
// Long.
constexpr unsigned kFieldNotUpdatable = 3164;

// Every test starts with Recordset.mdb holding Table1 as DefineTable1 makes it.
class RecordsetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Recordset.mdb");
    DefineTable1(db_.get());
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }
  // Table1 with rows "r1".."rN".
  ComPtr<dao::Recordset> Filled(int rows) {
    auto rs = OpenTable(db_.get(), "Table1");
    for (int i = 1; i <= rows; ++i) AddRow(rs.get(), std::string("r").append(std::to_string(i)));
    // AddRow leaves the current record where it was, so MoveFirst is what puts the recordset on
    // r1; with no rows it must fail with no current record, and the recordset is still returned.
    EXPECT_EQ(rs->MoveFirst(), rows ? S_OK : dao::DaoHResult(dao::errNoCurrentRecord));
    return rs;
  }
  // Gives "BOF", "EOF", "BOFEOF" when both are set (an empty table), or else the current row's
  // TextField, such as "r2".
  std::string State(dao::Recordset* rs) {
    std::string state = Bof(rs) ? "BOF" : "";
    if (Eof(rs)) state += "EOF";
    if (state.empty()) state = Collect(rs, "TextField");
    return state;
  }
  HRESULT Seek(dao::Recordset* rs, const char* op, const OwnedVariant& key1,
               const OwnedVariant& key2 = OwnedVariant::Omitted()) {
    const VARIANT& none = omitted_.get();
    // Seek takes a comparison and thirteen key slots; only the first two are given here, and the
    // other eleven are filled with omitted_.
    return rs->Seek(OwnedBstr(op).get(), key1.get(), key2.get(), none, none, none, none, none, none, none, none, none,
                    none, none);
  }

  ComPtr<dao::Database> db_;
};

TEST_F(RecordsetTest, MovesFollowBofAndEofAsDaoDoes) {
  struct Step {
    const char* move;
    unsigned error;
    const char* after;
  };
  struct Case {
    int rows;
    std::vector<Step> steps;
  };
  // Moving off either end succeeds and lands on BOF or EOF; only a further move from there fails
  // with 3021. With 3 rows, move5 from r2 ends at EOF, move0 at EOF fails, move-9 lands on BOF and
  // move-1 from BOF fails.
  const Case cases[] = {
      {0, {{"next", 3021, "BOFEOF"}, {"previous", 3021, "BOFEOF"}, {"first", 3021, "BOFEOF"}, {"last", 3021, "BOFEOF"}}},
      {1, {{"first", 0, "r1"}, {"previous", 0, "BOF"}, {"previous", 3021, "BOF"}, {"next", 0, "r1"}, {"next", 0, "EOF"},
           {"next", 3021, "EOF"}, {"previous", 0, "r1"}}},
      {3, {{"last", 0, "r3"}, {"previous", 0, "r2"}, {"next", 0, "r3"}, {"next", 0, "EOF"}, {"previous", 0, "r3"},
           {"first", 0, "r1"}, {"move2", 0, "r3"}, {"move-1", 0, "r2"}, {"move5", 0, "EOF"}, {"move0", 3021, "EOF"},
           {"move-9", 0, "BOF"}, {"move-1", 3021, "BOF"}}},
  };
  for (const auto& c : cases) {
    auto rs = Filled(c.rows);
    for (const auto& step : c.steps) {
      const std::string move = step.move;
      HRESULT hr = S_OK;
      if (move == "next") hr = rs->MoveNext();
      if (move == "previous") hr = rs->MovePrevious();
      if (move == "first") hr = rs->MoveFirst();
      if (move == "last") hr = rs->MoveLast();
      // rfind at 0 is a starts-with test; "move-1" gives stoi("-1") = -1.
      if (move.rfind("move", 0) == 0) hr = rs->Move(std::stoi(move.substr(4)), omitted_.get());
      EXPECT_EQ(Dao(hr), step.error) << c.rows << " rows, " << move;
      EXPECT_EQ(State(rs.get()), step.after) << c.rows << " rows, " << move;
    }
    // The recordset is closed, and Table1 is dropped and defined again, so that the next case's
    // Filled starts from an empty table.
    ASSERT_EQ(rs->Close(), S_OK);
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
    ASSERT_EQ(tables->Delete(OwnedBstr("Table1").get()), S_OK);
    DefineTable1(db_.get());
  }
}

TEST_F(RecordsetTest, AddNewKeepsTheCurrentRecordAndLastModifiedFindsTheNewOne) {
  auto rs = Filled(2);
  ASSERT_EQ(rs->MoveLast(), S_OK);
  AddRow(rs.get(), "added");
  // The current record stays r2 after the add; the new row is reached only through LastModified.
  EXPECT_EQ(State(rs.get()), "r2");
  EXPECT_EQ(Collect(rs.get(), "IntField"), "2");
  SAFEARRAY* last = nullptr;
  ASSERT_EQ(rs->get_LastModified(&last), S_OK);
  ASSERT_EQ(rs->put_Bookmark(&last), S_OK);
  SafeArrayDestroy(last);
  EXPECT_EQ(State(rs.get()), "added");
  EXPECT_EQ(Collect(rs.get(), "IntField"), "3");
  LONG count = 0, position = 0;
  ASSERT_EQ(rs->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(rs->get_AbsolutePosition(&position), S_OK);
  // Zero-based: the added row is the third of three, so its position is 2.
  EXPECT_EQ(position, 2);
  ASSERT_EQ(rs->put_AbsolutePosition(0), S_OK);
  EXPECT_EQ(State(rs.get()), "r1");

  auto empty = OpenTable(db_.get(), "Table1");
  ASSERT_EQ(empty->MoveLast(), S_OK);
  ASSERT_EQ(empty->MoveNext(), S_OK);
  // At EOF, reading AbsolutePosition succeeds and gives -1 rather than an error.
  EXPECT_EQ(Dao(empty->get_AbsolutePosition(&position)), 0u);
  EXPECT_EQ(position, -1);
}

TEST_F(RecordsetTest, EditUpdateCancelAndDelete) {
  auto rs = Filled(3);
  SHORT mode = -1;
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->get_EditMode(&mode), S_OK);
  EXPECT_EQ(mode, dao::dbEditInProgress);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("changed").get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "changed");  // read from the copy buffer
  ASSERT_EQ(rs->Update(), S_OK);
  EXPECT_EQ(State(rs.get()), "changed");

  // Field index 1 is written and then dropped by CancelUpdate, so the stored row still reads
  // "changed".
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::I2(1).get(), OwnedVariant::Text("dropped").get()), S_OK);
  ASSERT_EQ(rs->CancelUpdate(), S_OK);
  EXPECT_EQ(State(rs.get()), "changed");

  ASSERT_EQ(rs->MoveNext(), S_OK);
  ASSERT_EQ(rs->Delete(), S_OK);
  // The deleted row stays current but can't be read; MoveNext goes to r3, and MovePrevious then
  // steps over the deleted r2 back to the first row.
  EXPECT_EQ(Dao(rs->get_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant().Out())), dao::errRecordDeleted);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(State(rs.get()), "r3");
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  EXPECT_EQ(State(rs.get()), "changed");

  struct Case {
    const char* what;
    HRESULT hr;
    unsigned expected;
  };
  OwnedVariant sink;
  SAFEARRAY* bookmark = nullptr;
  // The array's elements are set in order, so the calls run top to bottom and each case sees the
  // state the ones before it left: the counter case's AddNew stays open for the three puts after
  // it, and "Delete at EOF" cancels it and moves to EOF for the last four. The comma operator
  // drops the results of those set-up calls.
  const Case cases[] = {
      {"Update without AddNew or Edit", rs->Update(), dao::errUpdateWithoutAddNew},
      {"CancelUpdate without AddNew or Edit", rs->CancelUpdate(), dao::errUpdateWithoutAddNew},
      {"a value put without AddNew or Edit", rs->put_Collect(OwnedVariant::I2(1).get(), OwnedVariant::Text("x").get()),
       dao::errUpdateWithoutAddNew},
      {"the counter is the engine's",
       (rs->AddNew(), rs->put_Collect(OwnedVariant::I2(0).get(), OwnedVariant::I4(7).get())), kFieldNotUpdatable},
      {"text into a Long", rs->put_Collect(OwnedVariant::Text("IntField").get(), OwnedVariant::Text("seven").get()),
       kFieldNotUpdatable},
      {"text longer than the field",
       rs->put_Collect(OwnedVariant::Text("TextField").get(),
                       OwnedVariant::Text("0123456789012345678901234567890").get()),
       dao::errFieldTooSmall},
      {"an unknown field", rs->put_Collect(OwnedVariant::Text("Nope").get(), OwnedVariant::Text("x").get()),
       dao::errItemNotFound},
      {"an unknown position", rs->get_Collect(OwnedVariant::I2(2).get(), sink.Out()), dao::errItemNotFound},
      {"a field item of no usable type", rs->get_Collect(OwnedVariant::Null().get(), sink.Out()), dao::errConversion},
      {"Delete at EOF", (rs->CancelUpdate(), rs->MoveLast(), rs->MoveNext(), rs->Delete()), dao::errNoCurrentRecord},
      {"Edit at EOF", rs->Edit(), dao::errNoCurrentRecord},
      {"a value at EOF", rs->get_Collect(OwnedVariant::I2(1).get(), sink.Out()), dao::errNoCurrentRecord},
      {"a Bookmark at EOF", rs->get_Bookmark(&bookmark), dao::errNoCurrentRecord},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.expected) << c.what;
}

TEST_F(RecordsetTest, ValuesAreCheckedAgainstTheirFields) {
  DefineTable(db_.get(), "Checked", {{"Number", dao::dbInteger, 0}, {"Name", dao::dbText, 5}});
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "Checked");
  ASSERT_TRUE(tdf);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> name;
  ASSERT_EQ(fields->get_Item(OwnedVariant::Text("Name").get(), name.Out()), S_OK);
  ASSERT_EQ(name->put_Required(VARIANT_TRUE), S_OK);
  // DefaultValue is an expression, so the inner quotes make it the text none.
  ASSERT_EQ(name->put_DefaultValue(OwnedVariant::Text("\"none\"").get()), S_OK);
  // Size can't change once the field is part of an appended table.
  EXPECT_EQ(Dao(name->put_Size(10)), dao::errPropertyAfterAppend);

  auto rs = OpenTable(db_.get(), "Checked");
  ComPtr<dao::Fields> rsFields;
  ASSERT_EQ(rs->get_Fields(rsFields.Out()), S_OK);
  ComPtr<dao::Field> number;
  // The field is found by "NUMBER" although it is named Number, so lookup here ignores case.
  ASSERT_EQ(rsFields->get_Item(OwnedVariant::Text("NUMBER").get(), number.Out()), S_OK);
  ASSERT_EQ(rs->AddNew(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "none");  // the default fills the new record
  struct Case {
    const char* what;
    HRESULT hr;
    unsigned expected;
  };
  // These run in order on the one pending AddNew: a failed Update leaves it open, which is why the
  // last case's Update can still add the row.
  const Case cases[] = {
      {"text that is no number", number->put_Value(OwnedVariant::Text("abc").get()), dao::errConversion},
      {"a number too big for an Integer", number->put_Value(OwnedVariant::I4(70000).get()), dao::errConversion},
      {"text longer than Size", rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("sixsix").get()),
       dao::errFieldTooSmall},
      {"a number as text", number->put_Value(OwnedVariant::Text("12").get()), 0},
      {"Null in a required field",
       (rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Null().get()), rs->Update()),
       dao::errRequiredNull},
      {"a zero-length text",
       (rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("").get()), rs->Update()),
       dao::errZeroLengthString},
      {"a good record",
       (rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("five!").get()), rs->Update()), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.expected) << c.what;
  OwnedVariant value;
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  ASSERT_EQ(number->get_Value(value.Out()), S_OK);
  // The text "12" was stored as an Integer, so it reads back as VT_I2.
  EXPECT_EQ(value.get().vt, VT_I2);
  EXPECT_EQ(value.get().iVal, 12);
  ASSERT_EQ(rs->Close(), S_OK);
  // The Field taken from the recordset stops working once that recordset is closed.
  EXPECT_EQ(Dao(number->get_Value(value.Out())), dao::errObjectInvalid);
}

TEST_F(RecordsetTest, BookmarksBelongToTheirRecordset) {
  auto rs = Filled(3);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  SAFEARRAY* mark = nullptr;
  ASSERT_EQ(rs->get_Bookmark(&mark), S_OK);
  ASSERT_EQ(rs->MoveLast(), S_OK);
  ASSERT_EQ(rs->put_Bookmark(&mark), S_OK);
  EXPECT_EQ(State(rs.get()), "r2");
  VARIANT_BOOL bookmarkable = VARIANT_FALSE;
  ASSERT_EQ(rs->get_Bookmarkable(&bookmarkable), S_OK);
  EXPECT_EQ(bookmarkable, VARIANT_TRUE);

  auto other = OpenTable(db_.get(), "Table1");
  EXPECT_EQ(Dao(other->put_Bookmark(&mark)), dao::errInvalidBookmark);
  SAFEARRAY* garbage = SafeArrayCreateVector(VT_UI1, 0, 3);
  // A three-byte array and a null pointer are refused alike, as is a real bookmark used on another
  // recordset.
  EXPECT_EQ(Dao(rs->put_Bookmark(&garbage)), dao::errInvalidBookmark);
  EXPECT_EQ(Dao(rs->put_Bookmark(nullptr)), dao::errInvalidBookmark);
  SafeArrayDestroy(garbage);
  SafeArrayDestroy(mark);
  // other has added no row, so it has no LastModified to give.
  EXPECT_EQ(Dao(other->get_LastModified(&mark)), dao::errNoCurrentRecord);
}

TEST_F(RecordsetTest, IndexesOrderTheWalkAndSeekFindsKeys) {
  DefineTable(db_.get(), "People", {{"Name", dao::dbText, 20}, {"Age", dao::dbInteger, 0}});
  {
    auto rs = OpenTable(db_.get(), "People");
    // Rows are added out of order, so the unindexed walk below shows insertion order.
    const std::pair<const char*, int> people[] = {{"Cleo", 30}, {"Abe", 40}, {"Dora", 20}, {"Bert", 30}};
    for (const auto& [name, age] : people) {
      ASSERT_EQ(rs->AddNew(), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text(name).get()), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Age").get(), OwnedVariant::I2(static_cast<SHORT>(age)).get()),
                S_OK);
      ASSERT_EQ(rs->Update(), S_OK);
    }
  }
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "People");
  ASSERT_TRUE(tdf);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  // The minus in "-Age;Name" makes Age descending, with Name breaking ties.
  for (const auto& [name, keys, primary] : {std::tuple{"ByName", "Name", true}, std::tuple{"ByAge", "-Age;Name", false}}) {
    ComPtr<dao::Index> index;
    ASSERT_EQ(tdf->CreateIndex(OwnedVariant::Text(name).get(), index.Out()), S_OK);
    ASSERT_EQ(index->put_Fields(OwnedVariant::Text(keys).get()), S_OK);
    ASSERT_EQ(index->put_Primary(ole::ToVariantBool(primary)), S_OK);
    ASSERT_EQ(indexes->Append(index.get()), S_OK);
  }

  auto rs = OpenTable(db_.get(), "People");
  auto walk = [&](bool forward) {
    std::string order;
    // Any nonzero HRESULT counts as a failed move here, not only failure codes.
    if (forward ? rs->MoveFirst() : rs->MoveLast()) return std::string("<move failed>");
    while (!(forward ? Eof(rs.get()) : Bof(rs.get()))) {
      order += Collect(rs.get(), "Name") + " ";
      if (forward ? rs->MoveNext() : rs->MovePrevious()) return std::string("<move failed>");
    }
    return order;
  };
  BSTR name = nullptr;
  ASSERT_EQ(rs->get_Index(&name), S_OK);
  EXPECT_EQ(Utf8FromBstr(name), "ByName");  // the primary key when none was set
  SysFreeString(name);
  EXPECT_EQ(walk(true), "Abe Bert Cleo Dora ");
  // The lower-case name is accepted. ByAge puts Abe (40) first, then Bert and Cleo (30, by name),
  // then Dora (20), which happens to match the name order.
  ASSERT_EQ(rs->put_Index(OwnedBstr("byage").get()), S_OK);
  EXPECT_EQ(walk(true), "Abe Bert Cleo Dora ");
  EXPECT_EQ(walk(false), "Dora Cleo Bert Abe ");
  // An empty index name clears the index, so the walk falls back to insertion order.
  ASSERT_EQ(rs->put_Index(OwnedBstr("").get()), S_OK);
  EXPECT_EQ(walk(true), "Cleo Abe Dora Bert ");

  struct Case {
    const char* index;
    const char* op;
    const char* key;
    unsigned error;
    const char* found;  // "" for NoMatch
  };
  // The comparisons follow index order, not raw value. On the descending ByAge, ">" 30 finds Dora
  // (20), the first row after the 30s, and "<" finds Abe (40); "<=" gives Cleo, the last of the
  // 30s. "=" on ByName ignores case, and "<>" is refused with 3001.
  const Case cases[] = {
      {"ByAge", "=", "30", 0, "Bert"},   {"ByAge", ">=", "30", 0, "Bert"}, {"ByAge", ">", "30", 0, "Dora"},
      {"ByAge", "<", "30", 0, "Abe"},    {"ByAge", "<=", "30", 0, "Cleo"}, {"ByAge", "=", "99", 0, ""},
      {"ByName", "=", "cleo", 0, "Cleo"},    {"ByName", "=", "Cleo", 0, "Cleo"}, {"ByName", ">=", "C", 0, "Cleo"},
      {"ByName", "<", "C", 0, "Bert"},   {"ByName", ">", "Zed", 0, ""},    {"ByName", "<>", "C", 3001, ""},
      {"", "=", "C", dao::errNoCurrentIndex, ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(rs->put_Index(OwnedBstr(c.index).get()), S_OK);
    // The ByAge key is passed as an Integer to match Age; the others are passed as text.
    const HRESULT hr = std::string(c.index) == "ByAge"
                           ? Seek(rs.get(), c.op, OwnedVariant::I2(static_cast<SHORT>(std::stoi(c.key))))
                           : Seek(rs.get(), c.op, OwnedVariant::Text(c.key));
    EXPECT_EQ(Dao(hr), c.error) << c.index << " " << c.op << " " << c.key;
    if (c.error) continue;
    VARIANT_BOOL noMatch = VARIANT_FALSE;
    ASSERT_EQ(rs->get_NoMatch(&noMatch), S_OK);
    // An empty found means NoMatch must be set; otherwise it must be clear and the named row
    // current.
    EXPECT_EQ(noMatch != VARIANT_FALSE, *c.found == 0) << c.index << " " << c.op << " " << c.key;
    if (*c.found) {
      EXPECT_EQ(Collect(rs.get(), "Name"), c.found) << c.index << " " << c.op << " " << c.key;
    }
  }
  EXPECT_EQ(Dao(rs->put_Index(OwnedBstr("Nope").get())), dao::errNotAnIndex);
  // The last case left no index set, and the refused "Nope" doesn't set one, so Seek still has
  // none.
  EXPECT_EQ(Dao(Seek(rs.get(), "=", OwnedVariant::Text("a"), OwnedVariant::I2(1))), dao::errNoCurrentIndex);
}

TEST_F(RecordsetTest, AClosedRecordsetAnswers3420ToEveryCall) {
  auto rs = Filled(1);
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("never written").get()), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);  // drops the pending AddNew
  VARIANT_BOOL b;
  LONG l;
  OwnedVariant v;
  // Called in order after Close, every one of these returns errObjectInvalid, a second Close
  // included.
  const HRESULT results[] = {rs->Close(),  rs->MoveNext(), rs->get_EOF(&b), rs->get_RecordCount(&l),
                             rs->AddNew(), rs->Update(),   rs->get_Collect(OwnedVariant::I2(0).get(), v.Out()),
                             rs->Edit()};
  for (HRESULT hr : results) EXPECT_EQ(Dao(hr), dao::errObjectInvalid);
  auto again = OpenTable(db_.get(), "Table1");
  ASSERT_EQ(again->get_RecordCount(&l), S_OK);
  // The one row is r1 from Filled; the pending AddNew of "never written" never reached the table.
  EXPECT_EQ(l, 1);
}

}  // namespace
}  // namespace enginetest
