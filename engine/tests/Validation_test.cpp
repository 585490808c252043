// Validation rules of fields (3317) and tables (3316), checked where
// recordsets write rows (Update, and at assignment with ValidateOnSet) and
// where SQL does (INSERT, UPDATE); OriginalValue and VisibleValue during an
// edit.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Fixture for the rule tests: most tests call Define to build the Span table in Rules.mdb, open
// recordsets or run SQL through db_, and compare the rows read straight from the file with Rows.
class ValidationTest : public EngineTest {
 protected:
  void TearDown() override {
    // Drops the database reference before the base fixture tears down, so no open database object
    // outlives it.
    db_.Reset();
    EngineTest::TearDown();
  }

  // Table "Span": Start and End (Long), Code (Text); Start's rule
  // ">0 And <1000" with a text, Code's `Like "A*"` without one, the table's
  // "[End] >= [Start]" with a text.
  void Define() {
    db_ = CreateDatabase("Rules.mdb");
    // Every field starts out Null-able with no rule; the rules are added afterwards through the
    // TableDef and its Fields.
    DefineTable(db_.get(), "Span", {{"Start", dao::dbLong, 0}, {"End", dao::dbLong, 0}, {"Code", dao::dbText, 10}});
    auto tdf = TableDefOf(db_.get(), "Span");
    ComPtr<dao::Field> start = FieldOf(tdf.get(), "Start"), code = FieldOf(tdf.get(), "Code");
    ASSERT_EQ(start->put_ValidationRule(OwnedBstr(">0 And <1000").get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(start->put_ValidationText(OwnedBstr("Start runs from 1 to 999.").get()), S_OK);
    // With no ValidationText, a break of this rule reports the engine's own message that names the
    // rule and 'Span.Code', as the Banana case in kRuleCases expects.
    ASSERT_EQ(code->put_ValidationRule(OwnedBstr("Like \"A*\"").get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(tdf->put_ValidationRule(OwnedBstr("[End] >= [Start]").get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(tdf->put_ValidationText(OwnedBstr("A span ends after it starts.").get()), S_OK);
  }
  // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
  // return void; on failure the returned pointer stays empty.
  static ComPtr<dao::Field> FieldOf(dao::TableDef* tdf, const std::string& name) {
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    ComPtr<dao::Field> field;
    EXPECT_EQ(fields->get_Item(OwnedVariant::Text(name).get(), field.Out()), S_OK);
    return field;
  }
  // Same lookup as above, but on a recordset's Fields, whose Field objects carry per-recordset
  // settings such as ValidateOnSet.
  static ComPtr<dao::Field> FieldOf(dao::Recordset* rs, const std::string& name) {
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(rs->get_Fields(fields.Out()), S_OK);
    ComPtr<dao::Field> field;
    EXPECT_EQ(fields->get_Item(OwnedVariant::Text(name).get(), field.Out()), S_OK);
    return field;
  }
  ComPtr<dao::Recordset> Open(SHORT type) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(db_->OpenRecordset(OwnedBstr("Span").get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out()),
              S_OK);
    return rs;
  }
  // dbFailOnError is the default so a broken rule comes back as the call's error; passing 0
  // instead lets a statement skip the rows that break a rule and still succeed.
  HRESULT Execute(const std::string& sql, long options = dao::dbFailOnError) {
    return db_->Execute(OwnedBstr(sql).get(), OwnedVariant::I4(options).get());
  }
  // Reads the file directly with sqlite3, so it shows only what was written; each row is
  // "Start|End|Code" with Null as an empty column, e.g. "||" for an all-Null row, in insertion
  // order.
  std::string Rows() { return Sqlite3(PathOf("Rules.mdb"), "SELECT Start, \"End\", Code FROM Span ORDER BY rowid"); }

  ComPtr<dao::Database> db_;
};

// Text forms of a row's three values; an empty string stands for Null and is skipped or written as
// Null.
struct Row {
  const char* start;
  const char* end;
  const char* code;
};

// (start, end, code): the values of a row, "" for Null; error: what it
// breaks (0 for none); said: what the error's text says.
struct RuleCase {
  Row row;
  unsigned error;
  const char* said;
};

// Two cases pass and four fail: 0 and 1000 fall outside ">0 And <1000", "Banana" fails Like "A*",
// and (9, 5) passes every field rule but breaks "[End] >= [Start]".
const RuleCase kRuleCases[] = {
    {{"5", "9", "Apple"}, 0, ""},
    {{"", "", ""}, 0, ""},  // Null meets every rule
    {{"0", "9", "Apple"}, dao::errFieldValidation, "Start runs from 1 to 999."},
    {{"1000", "2000", "Apple"}, dao::errFieldValidation, "Start runs from 1 to 999."},
    {{"5", "9", "Banana"}, dao::errFieldValidation,
     "One or more values are prohibited by the validation rule 'Like \"A*\"' set for 'Span.Code'. Enter a value that "
     "the expression for this field can accept."},
    {{"9", "5", "Apple"}, dao::errTableValidation, "A span ends after it starts."},
};

// Turns a case value into an SQL literal: "" gives Null, text is single-quoted ('Apple'), numbers
// go in bare ("5").
std::string Literal(const char* value, bool text) {
  if (!*value) return "Null";
  return text ? std::string("'") + value + "'" : value;
}

TEST_F(ValidationTest, UpdateOfEveryRecordsetTypeThatWritesChecksTheRules) {
  Define();
  // Both recordset types that write rows are run over the same six cases against the same table.
  for (const SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset}) {
    auto rs = Open(type);
    for (const RuleCase& c : kRuleCases) {
      ASSERT_EQ(rs->AddNew(), S_OK);
      const std::pair<const char*, const char*> values[] = {{"Start", c.row.start}, {"End", c.row.end}, {"Code", c.row.code}};
      for (const auto& [name, value] : values) {
        // A Null value is left unassigned, so after AddNew the field stays Null.
        if (!*value) continue;
        ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(name).get(), OwnedVariant::Text(value).get()), S_OK);
      }
      const HRESULT hr = rs->Update();
      EXPECT_EQ(Dao(hr), c.error) << type << " " << c.row.start << " " << c.row.end << " " << c.row.code;
      if (c.error) {
        EXPECT_EQ(LastErrorDescription(), c.said);
        // A refused Update leaves the new row in the edit buffer; CancelUpdate discards it so the
        // next AddNew starts empty.
        ASSERT_EQ(rs->CancelUpdate(), S_OK);
      }
    }
    ASSERT_EQ(rs->Close(), S_OK);
  }
  // Only the two passing cases are stored, once per recordset type, giving four rows.
  EXPECT_EQ(Rows(), "5|9|Apple\n||\n5|9|Apple\n||\n");
}

TEST_F(ValidationTest, SqlWritesCheckTheRules) {
  Define();
  for (const RuleCase& c : kRuleCases) {
    const std::string insert = "INSERT INTO Span (Start, [End], Code) VALUES (" + Literal(c.row.start, false) + ", " +
                               Literal(c.row.end, false) + ", " + Literal(c.row.code, true) + ")";
    // With dbFailOnError each failing INSERT reports the same error and text as Update, and stores
    // nothing.
    EXPECT_EQ(Dao(Execute(insert)), c.error) << insert;
    if (c.error) {
      EXPECT_EQ(LastErrorDescription(), c.said) << insert;
    }
  }
  EXPECT_EQ(Rows(), "5|9|Apple\n||\n");
  // An UPDATE checks the rules of the fields it sets, and the table's.
  EXPECT_EQ(Dao(Execute("UPDATE Span SET Start = 0 WHERE Start = 5")), dao::errFieldValidation);
  EXPECT_EQ(LastErrorDescription(), "Start runs from 1 to 999.");
  EXPECT_EQ(Dao(Execute("UPDATE Span SET [End] = 1 WHERE Start = 5")), dao::errTableValidation);
  EXPECT_EQ(LastErrorDescription(), "A span ends after it starts.");
  // Both refused UPDATEs left the row (5, 9, Apple) as it was.
  EXPECT_EQ(Rows(), "5|9|Apple\n||\n");
  // Without dbFailOnError the rows that break a rule are left out.
  const auto affected = [&] {
    // Starts at -1 so a call that fails to set it cannot pass for a count.
    LONG rows = -1;
    EXPECT_EQ(db_->get_RecordsAffected(&rows), S_OK);
    return rows;
  };
  // 5 - 5 gives Start 0, which breaks Start's rule, so the one selected row is skipped and the
  // statement still succeeds with 0 rows.
  ASSERT_EQ(Execute("INSERT INTO Span (Start, [End], Code) SELECT Start - 5, [End], Code FROM Span WHERE Start = 5", 0),
            S_OK);
  EXPECT_EQ(affected(), 0);
  // 5 - 4 gives (1, 9, Apple), which meets every rule; the Null row is not selected because Null =
  // 5 is not true.
  ASSERT_EQ(Execute("INSERT INTO Span (Start, [End], Code) SELECT Start - 4, [End], Code FROM Span WHERE Start = 5", 0),
            S_OK);
  EXPECT_EQ(affected(), 1);
  // 5 * 2 ends after 9: that row stays; the Null row is set to Null again.
  ASSERT_EQ(Execute("UPDATE Span SET Start = Start * 2", 0), S_OK);
  EXPECT_EQ(affected(), 2);
  EXPECT_EQ(Rows(), "5|9|Apple\n||\n2|9|Apple\n");
}

TEST_F(ValidationTest, RulesAreKeptCheckedWhenSetAndLeaveExistingRowsAlone) {
  Define();
  // (1, 1, 'A') meets every rule defined by Define.
  ASSERT_EQ(Execute("INSERT INTO Span (Start, [End], Code) VALUES (1, 1, 'A')"), S_OK);
  auto tdf = TableDefOf(db_.get(), "Span");
  auto start = FieldOf(tdf.get(), "Start");
  // A malformed rule, or one that names another field, is refused and
  // changes nothing.
  EXPECT_EQ(Dao(start->put_ValidationRule(OwnedBstr(">0 And").get())), dao::errQueryExpression);
  // A field's rule may refer only to its own field, and the table's rule only to fields of the
  // table; both are refused with the same error.
  EXPECT_EQ(Dao(start->put_ValidationRule(OwnedBstr("> [End]").get())), 3070u);
  EXPECT_EQ(Dao(tdf->put_ValidationRule(OwnedBstr("[Finish] > 0").get())), 3070u);
  // A stricter rule leaves the row that breaks it.
  ASSERT_EQ(start->put_ValidationRule(OwnedBstr(">5").get()), S_OK);
  EXPECT_EQ(Rows(), "1|1|A\n");
  // Both references are released before Close, so the reopened database reads the rules back from
  // the file.
  tdf.Reset();
  start.Reset();
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = OpenDatabase("Rules.mdb");
  tdf = TableDefOf(db_.get(), "Span");
  start = FieldOf(tdf.get(), "Start");
  OwnedBstr rule, text, tableRule;
  ASSERT_EQ(start->get_ValidationRule(rule.Out()), S_OK);
  ASSERT_EQ(start->get_ValidationText(text.Out()), S_OK);
  ASSERT_EQ(tdf->get_ValidationRule(tableRule.Out()), S_OK);
  EXPECT_EQ(rule.Text(), ">5");
  // Only the rule was replaced; the text set by Define is kept alongside it.
  EXPECT_EQ(text.Text(), "Start runs from 1 to 999.");
  EXPECT_EQ(tableRule.Text(), "[End] >= [Start]");
  // The new rule ">5" is what gets checked from now on: 2 is refused.
  EXPECT_EQ(Dao(Execute("INSERT INTO Span (Start, [End], Code) VALUES (2, 2, 'A')")), dao::errFieldValidation);
}

TEST_F(ValidationTest, ValidateOnSetChecksTheFieldsRuleAtAssignment) {
  Define();
  auto tdf = TableDefOf(db_.get(), "Span");
  // Set on the table's field; the recordset's Field reports it too, as the next checks show.
  ASSERT_EQ(FieldOf(tdf.get(), "Start")->put_ValidateOnSet(VARIANT_TRUE), S_OK);
  auto rs = Open(dao::dbOpenTable);
  auto start = FieldOf(rs.get(), "Start");
  VARIANT_BOOL onSet = VARIANT_FALSE;
  ASSERT_EQ(start->get_ValidateOnSet(&onSet), S_OK);
  EXPECT_EQ(onSet, VARIANT_TRUE);
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(start->put_Value(OwnedVariant::I4(7).get()), S_OK);
  // With ValidateOnSet the rule runs at assignment, before Update.
  EXPECT_EQ(Dao(start->put_Value(OwnedVariant::I4(0).get())), dao::errFieldValidation);
  EXPECT_EQ(LastErrorDescription(), "Start runs from 1 to 999.");
  // The refused value was not taken.
  EXPECT_EQ(Collect(rs.get(), "Start"), "7");
  // Off for this recordset: the rule waits for Update.
  ASSERT_EQ(start->put_ValidateOnSet(VARIANT_FALSE), S_OK);
  ASSERT_EQ(start->put_Value(OwnedVariant::I4(0).get()), S_OK);
  EXPECT_EQ(Dao(rs->Update()), dao::errFieldValidation);
  ASSERT_EQ(rs->CancelUpdate(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
}

// A DefaultValue that is an expression is evaluated at each AddNew; a
// literal stays a literal.
TEST_F(ValidationTest, DefaultValueExpressionsAreEvaluatedAtAddNew) {
  db_ = CreateDatabase("Defaults.mdb");
  DefineTable(db_.get(), "D", {{"Stamp", dao::dbDate, 0}, {"Sum", dao::dbLong, 0}, {"Day", dao::dbDate, 0},
                               {"Word", dao::dbText, 20}, {"Odd", dao::dbLong, 0}});
  auto tdf = TableDefOf(db_.get(), "D");
  // "=Now()", "=2+3" and "Date()" are expressions; "\"=Now()\"" is a quoted text literal; "=[Sum]"
  // names another field.
  const std::pair<const char*, const char*> defaults[] = {
      {"Stamp", "=Now()"}, {"Sum", "=2+3"}, {"Day", "Date()"}, {"Word", "\"=Now()\""}, {"Odd", "=[Sum]"}};
  for (const auto& [name, value] : defaults)
    ASSERT_EQ(FieldOf(tdf.get(), name)->put_DefaultValue(OwnedVariant::Text(value).get()), S_OK) << name;
  auto rs = OpenTable(db_.get(), "D");
  ASSERT_EQ(rs->AddNew(), S_OK);
  OwnedVariant stamp, day;
  ASSERT_EQ(rs->get_Collect(OwnedVariant::Text("Stamp").get(), stamp.Out()), S_OK);
  ASSERT_EQ(rs->get_Collect(OwnedVariant::Text("Day").get(), day.Out()), S_OK);
  EXPECT_EQ(stamp.get().vt, VT_DATE);
  EXPECT_GT(stamp.get().date, 40000.0);  // after 2009
  EXPECT_EQ(day.get().vt, VT_DATE);
  // A whole number as the date means midnight, so Date() carries no time part.
  EXPECT_EQ(day.get().date, static_cast<double>(static_cast<long>(day.get().date)));  // a day, no time
  EXPECT_EQ(Collect(rs.get(), "Sum"), "5");
  EXPECT_EQ(Collect(rs.get(), "Word"), "=Now()");
  // The reference to Sum is not resolved to Sum's value, so Odd stays Null and reads as "".
  EXPECT_EQ(Collect(rs.get(), "Odd"), "");  // a field's value is no default
  // The row with a Null Odd is still accepted.
  ASSERT_EQ(rs->Update(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
}

TEST_F(ValidationTest, OriginalAndVisibleValueDuringAnEdit) {
  db_ = CreateDatabase("Values.mdb");
  DefineTable1(db_.get());
  auto table = OpenTable(db_.get(), "Table1");
  AddRow(table.get(), "first");
  ASSERT_EQ(table->Close(), S_OK);
  for (const SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset}) {
    ComPtr<dao::Recordset> rs;
    ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out()),
              S_OK);
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
    ComPtr<dao::Field> text;
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text("TextField").get(), text.Out()), S_OK);
    // Takes a getter of Field so Value, OriginalValue and VisibleValue are read the same way from
    // one field.
    const auto read = [&](HRESULT (dao::Field::*get)(VARIANT*)) {
      OwnedVariant value;
      EXPECT_EQ((text.get()->*get)(value.Out()), S_OK) << LastErrorDescription();
      return AsText(value.get());
    };
    EXPECT_EQ(read(&dao::Field::get_OriginalValue), "first") << type;
    ASSERT_EQ(rs->Edit(), S_OK);
    ASSERT_EQ(text->put_Value(OwnedVariant::Text("edited").get()), S_OK);
    EXPECT_EQ(read(&dao::Field::get_Value), "edited") << type;
    EXPECT_EQ(read(&dao::Field::get_OriginalValue), "first") << type;
    // During an edit VisibleValue shows the stored row, not the buffer holding "edited".
    EXPECT_EQ(read(&dao::Field::get_VisibleValue), "first") << type;
    if (type == dao::dbOpenDynaset) {
      // SQL changes the row under the edit: the file's value shows.
      ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE Table1 SET TextField = 'theirs'").get(), omitted_.get()), S_OK);
      // The dynaset sees the changed stored value while OriginalValue keeps the value from when
      // the edit began.
      EXPECT_EQ(read(&dao::Field::get_VisibleValue), "theirs");
      EXPECT_EQ(read(&dao::Field::get_OriginalValue), "first");
      // Restores the stored value so the file holds "first" again before the edit is cancelled.
      ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE Table1 SET TextField = 'first'").get(), omitted_.get()), S_OK);
    }
    ASSERT_EQ(rs->CancelUpdate(), S_OK);
    ASSERT_EQ(rs->AddNew(), S_OK);
    // A new row has no stored counterpart, so both values are Null and read as "".
    EXPECT_EQ(read(&dao::Field::get_OriginalValue), "") << type;
    EXPECT_EQ(read(&dao::Field::get_VisibleValue), "") << type;
    ASSERT_EQ(rs->CancelUpdate(), S_OK);
    ASSERT_EQ(rs->Close(), S_OK);
  }
}

}  // namespace
}  // namespace enginetest
