// Hostile names and values through DAO's interfaces: every call answers with
// DAO's error (or works, where the input is legitimate), none crashes or
// leaks, and Table1 keeps its rows (the fixture checks that after each test).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"
#include "reliability/support/EntryTable.h"
#include "reliability/tests/DaoFixture.h"
#include "reliability/tests/HostileValues.h"

namespace reliability {
namespace {

// The fixture supplies the database through Db(), the session, and the Table1 and Target
// recordsets used here; this class adds nothing to it.
class BadInput : public DaoFixture {};

using Calls = std::vector<std::pair<const char*, std::function<HRESULT()>>>;

// Runs each call once: its answer must be as allowed, and it must leave no
// engine object, BSTR or SAFEARRAY behind.
void ExpectAnswers(const Calls& calls, Allowed allowed) {
  for (const auto& [label, call] : calls) {
    // Counts are taken just before and after each call, so a leak is blamed on its own label.
    // Objects a lambda makes and destroys itself are already gone when after is read.
    const LiveCounts before = LiveCounts::Now();
    CountBadInput();
    EXPECT_TRUE(Answered(call(), allowed)) << label;
    const LiveCounts after = LiveCounts::Now();
    EXPECT_EQ(after, before) << label << " left " << after.Describe() << " where there were "
                             << before.Describe();
  }
}

// Count, then positions at and beyond both ends of a collection.
template <class Element>
void ProbePositions(dao::TypedCollection<Element>& collection, const std::string& label) {
  SHORT count = -1;
  // An ASSERT here ends only this probe; the caller goes on to the next collection.
  ASSERT_EQ(collection.get_Count(&count), S_OK) << label;
  // Positions are zero-based, so -1 lies just below the first item and Count just past the last:
  // with 3 items, 0 to 2 are valid and 3 is not. 32767 is the largest SHORT, and INT_MAX and
  // INT_MIN are the ends of LONG.
  const std::pair<const char*, LONG> positions[] = {
      {"-1", -1}, {"Count", count}, {"32767", 32767}, {"INT_MAX", INT_MAX}, {"INT_MIN", INT_MIN}};
  for (const auto& [text, position] : positions) {
    ComPtr<Element> item;
    CountBadInput();
    EXPECT_TRUE(Answered(collection.get_Item(OwnedVariant::I4(position).get(), item.Out()), Allowed::DaoError))
        << label << "(" << text << ")";
  }
  ComPtr<Element> item;
  CountBadInput();
  // The same 32767 again as a VT_I2 VARIANT, to cover a position passed as a short.
  EXPECT_TRUE(Answered(collection.get_Item(OwnedVariant::I2(32767).get(), item.Out()), Allowed::DaoError))
      << label << "(32767 as VT_I2)";
}

// Writes bytes, as they are, into one field of every row of a table.
bool OverwriteText(const std::string& path, const char* table, const char* field, const std::string& bytes) {
  sqlite3* db = nullptr;
  bool done = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // Table and field names go into the SQL in double quotes. The bytes are bound as a parameter
    // with their explicit length, so they reach the file unchanged even when they are not valid
    // UTF-8; SQLITE_TRANSIENT makes SQLite copy them.
    const std::string sql = std::string("UPDATE \"") + table + "\" SET \"" + field + "\" = ?1";
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &update, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(update, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      // True only if the update finished and changed at least one row, so an empty table counts as
      // a failure.
      done = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) > 0;
    }
    // Finalize and close run on every path; SQLite treats a null handle as a no-op for both.
    sqlite3_finalize(update);
  }
  sqlite3_close_v2(db);
  return done;
}

// A VARIANT naming a BSTR without owning it.
VARIANT TextArg(BSTR text) {
  // Nothing is cleared here, so the caller must not clear this VARIANT, and it must not outlive
  // the BSTR it names.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

// Holds nothing to free, so it can be passed by value and dropped.
VARIANT LongArg(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// One call, counted, whose answer must be as allowed.
#define EXPECT_ANSWER(call, allowed, label)        \
  do {                                             \
    CountBadInput();                               \
    EXPECT_TRUE(Answered((call), (allowed))) << (label); \
  } while (false)

TEST_F(BadInput, HostileNamesNeverReachTheSqlOrTheData) {
  const HostileSet hostile;
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  // Table1 is opened once, and every name is tried against it as a field, an index, a find
  // criterion and a Seek comparison.
  ComPtr<dao::Recordset> table1 = OpenTable1();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(table1->get_Fields(fields.Out()), S_OK);
  const OwnedVariant omitted = OwnedVariant::Omitted();

  // First pass: each lookup and name argument in it must answer with DAO's error, apart from the
  // empty-Index case below.
  for (const HostileName& name : hostile.Names()) {
    const std::string& label = name.label;
    // nameArg only borrows name.text, so it is used only while hostile still holds the names.
    const VARIANT nameArg = TextArg(name.text);
    ComPtr<dao::Recordset> opened;
    EXPECT_ANSWER(Db().OpenRecordset(name.text, OwnedVariant::I2(dao::dbOpenTable).get(), omitted.get(),
                                     opened.Out()),
                  Allowed::DaoError, "OpenRecordset " + label);
    ComPtr<dao::TableDef> found;
    EXPECT_ANSWER(tables->get_Item(nameArg, found.Out()), Allowed::DaoError, "TableDefs.Item " + label);
    EXPECT_ANSWER(tables->Delete(name.text), Allowed::DaoError, "TableDefs.Delete " + label);
    ComPtr<dao::Field> field;
    EXPECT_ANSWER(fields->get_Item(nameArg, field.Out()), Allowed::DaoError, "Fields.Item " + label);
    OwnedVariant value;
    EXPECT_ANSWER(table1->get_Collect(nameArg, value.Out()), Allowed::DaoError, "Collect " + label);
    // An empty Index names no index, which is no error.
    EXPECT_ANSWER(table1->put_Index(name.text), SysStringLen(name.text) == 0 ? Allowed::DaoErrorOrSuccess : Allowed::DaoError,
                  "Index " + label);
    EXPECT_ANSWER(table1->FindFirst(name.text), Allowed::DaoError, "FindFirst " + label);
    // The name goes in as Seek's comparison, with key 1 and every further key omitted.
    EXPECT_ANSWER(table1->Seek(name.text, LongArg(1), omitted.get(), omitted.get(), omitted.get(), omitted.get(),
                               omitted.get(), omitted.get(), omitted.get(), omitted.get(), omitted.get(),
                               omitted.get(), omitted.get(), omitted.get()),
                  Allowed::DaoError, "Seek " + label);
  }
  // Table1 is closed before the second pass adds and drops tables.
  EXPECT_EQ(table1->Close(), S_OK);

  // A table of each name: made, found, opened and dropped again when the
  // name is one to take; refused with DAO's error when it is one to refuse.
  for (const HostileName& name : hostile.Names()) {
    const std::string& label = name.label;
    const VARIANT nameArg = TextArg(name.text);
    ComPtr<dao::TableDef> made;
    CountBadInput();
    // A name can be refused at CreateTableDef or only when the table is appended. hr ends up
    // holding the answer of the last step that ran.
    HRESULT hr = Db().CreateTableDef(nameArg, omitted.get(), omitted.get(), omitted.get(), made.Out());
    if (SUCCEEDED(hr)) {
      // The table gets one long field before Append, since the AppendRefusesObjectsOfTheWrongKind
      // test expects a table without fields to be refused.
      ComPtr<dao::Field> column;
      ASSERT_EQ(made->CreateField(OwnedVariant::Text("c").get(), OwnedVariant::I2(dao::dbLong).get(),
                                  omitted.get(), column.Out()),
                S_OK);
      ComPtr<dao::Fields> columns;
      ASSERT_EQ(made->get_Fields(columns.Out()), S_OK);
      ASSERT_EQ(columns->Append(column.get()), S_OK);
      ComPtr<dao::TableDefs> adding;
      ASSERT_EQ(Db().get_TableDefs(adding.Out()), S_OK);
      hr = adding->Append(made.get());
    }
    using Creation = HostileName::Creation;
    EXPECT_TRUE(Answered(hr, name.creation == Creation::Refused ? Allowed::DaoError : Allowed::DaoErrorOrSuccess))
        << "create " << label;
    // Refused names must fail and Made names must succeed; any other kind may go either way.
    if (name.creation == Creation::Made) {
      EXPECT_EQ(hr, S_OK) << "a legitimate name was refused: " << label;
    }
    // A name that was not taken has no table to find or drop.
    if (FAILED(hr)) continue;
    ComPtr<dao::TableDefs> current;
    ASSERT_EQ(Db().get_TableDefs(current.Out()), S_OK);
    ComPtr<dao::TableDef> again;
    ASSERT_EQ(current->get_Item(nameArg, again.Out()), S_OK) << label;
    OwnedBstr readBack;
    ASSERT_EQ(again->get_Name(readBack.Out()), S_OK);
    // The expected name is the input after a UTF-16 to UTF-8 to UTF-16 round trip. Whatever that
    // conversion alters may differ; everything else must come back as given.
    const std::u16string taken = Utf8ToUtf16(Utf16ToUtf8(std::u16string_view(name.text, SysStringLen(name.text))));
    EXPECT_EQ(std::u16string_view(readBack.get(), SysStringLen(readBack.get())), taken) << "name changed: " << label;
    ComPtr<dao::Recordset> rows;
    EXPECT_EQ(Db().OpenRecordset(name.text, OwnedVariant::I2(dao::dbOpenTable).get(), omitted.get(), rows.Out()),
              S_OK)
        << label;
    // EXPECT_EQ does not stop the test, so rows is closed only when OpenRecordset gave one.
    if (rows) {
      EXPECT_EQ(rows->Close(), S_OK);
    }
    // Dropping the table again leaves the database as it was, both for the next name and for the
    // fixture's check of Table1.
    EXPECT_EQ(current->Delete(name.text), S_OK) << label;
  }
}

TEST_F(BadInput, HostileValuesInEveryFieldAreStoredOrRefused) {
  const HostileSet hostile;
  // Target's fields are T, N, D, W, B and Id. Every value is tried in each of the first five and
  // in Id, each time on a fresh AddNew.
  ComPtr<dao::Recordset> target = OpenTarget();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(target->get_Fields(fields.Out()), S_OK);
  long stored = 0;
  for (const HostileValue& value : hostile.Values()) {
    for (const char* fieldName : {"T", "N", "D", "W", "B", "Id"}) {
      const std::string label = value.label + " into " + fieldName;
      ASSERT_EQ(target->AddNew(), S_OK) << label;
      CountBadInput();
      HRESULT hr = target->put_Collect(OwnedVariant::Text(fieldName).get(), value.value);
      EXPECT_TRUE(Answered(hr, Allowed::DaoErrorOrSuccess)) << "Collect = " << label;
      if (SUCCEEDED(hr)) {
        hr = target->Update();
        EXPECT_TRUE(Answered(hr, Allowed::DaoErrorOrSuccess)) << "Update " << label;
        // stored counts only rows whose Update succeeded; it is compared with the table's row
        // count after the loop.
        if (SUCCEEDED(hr)) ++stored;
      }
      if (FAILED(hr)) {
        // A failed Collect or Update leaves a pending new row. CancelUpdate drops it so the next
        // AddNew starts with no edit in progress.
        EXPECT_EQ(target->CancelUpdate(), S_OK) << label;
      }
    }
    // The value as a position or a name in a collection: a value that reads
    // as a position inside it (VT_EMPTY reads as 0) may find a field.
    ComPtr<dao::Field> field;
    // The value is also used as a field position or name, as the start bookmark of a zero-row
    // Move, and as Idle's argument.
    EXPECT_ANSWER(fields->get_Item(value.value, field.Out()), Allowed::DaoErrorOrSuccess, "Fields.Item " + value.label);
    OwnedVariant read;
    EXPECT_ANSWER(target->get_Collect(value.value, read.Out()), Allowed::DaoErrorOrSuccess, "Collect " + value.label);
    EXPECT_ANSWER(target->Move(0, value.value), Allowed::DaoErrorOrSuccess, "Move 0 from " + value.label);
    EXPECT_ANSWER(Session().Engine().Idle(value.value), Allowed::DaoErrorOrSuccess, "Idle " + value.label);
  }
  EXPECT_EQ(target->Close(), S_OK);
  // Every successful Update must have added exactly one row, and every refused value none.
  EXPECT_EQ(TargetRows(), stored);

  // Every stored row reads back through every field without harm.
  ComPtr<dao::Recordset> walk = OpenTarget();
  VARIANT_BOOL eof = VARIANT_FALSE;
  ASSERT_EQ(walk->get_EOF(&eof), S_OK);
  while (eof == VARIANT_FALSE) {
    for (const char* fieldName : {"Id", "T", "N", "D", "W", "B"}) {
      OwnedVariant read;
      EXPECT_EQ(walk->get_Collect(OwnedVariant::Text(fieldName).get(), read.Out()), S_OK) << fieldName;
    }
    ASSERT_EQ(walk->MoveNext(), S_OK);
    ASSERT_EQ(walk->get_EOF(&eof), S_OK);
  }
  EXPECT_EQ(walk->Close(), S_OK);
  // By now every recordset is closed and each call given the foreign object has returned. Any
  // reference the engine took must therefore have been released, leaving only one.
  EXPECT_EQ(hostile.Foreign().References(), 1u) << "a foreign object was kept";
}

TEST_F(BadInput, NullOutPointersAreRefused) {
  ComPtr<dao::Recordset> rs = OpenTable1();
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  const OwnedVariant omitted = OwnedVariant::Omitted();
  const OwnedVariant zero = OwnedVariant::I4(0);
  const OwnedVariant name = OwnedVariant::Text(kEntryTable);
  dao::Workspace& ws = Session().Workspace();
  // Every call below gets a null out-pointer. Only that argument is under test, and each call must
  // give the null-pointer answer without leaking.
  const Calls calls = {
      {"Workspace.OpenDatabase", [&] {
         return ws.OpenDatabase(name.get().bstrVal, omitted.get(), omitted.get(), omitted.get(), nullptr);
       }},
      {"Database.OpenRecordset", [&] {
         // The table name is borrowed from name, which lives until ExpectAnswers has run every
         // lambda.
         return Db().OpenRecordset(name.get().bstrVal, omitted.get(), omitted.get(), nullptr);
       }},
      {"Database.CreateTableDef", [&] {
         return Db().CreateTableDef(omitted.get(), omitted.get(), omitted.get(), omitted.get(), nullptr);
       }},
      {"TableDefs.Count", [&] { return tables->get_Count(nullptr); }},
      {"Recordset.EOF", [&] { return rs->get_EOF(nullptr); }},
      {"Recordset.BOF", [&] { return rs->get_BOF(nullptr); }},
      {"Recordset.RecordCount", [&] { return rs->get_RecordCount(nullptr); }},
      {"Recordset.Bookmark get", [&] { return rs->get_Bookmark(nullptr); }},
      {"Recordset.Bookmark put", [&] { return rs->put_Bookmark(nullptr); }},
      {"Recordset.Collect", [&] { return rs->get_Collect(zero.get(), nullptr); }},
      {"Recordset.Clone", [&] { return rs->Clone(nullptr); }},
      {"Recordset.GetRows", [&] { return rs->GetRows(OwnedVariant::I4(2).get(), nullptr); }},
      {"Recordset.EditMode", [&] { return rs->get_EditMode(nullptr); }},
      {"Recordset.QueryInterface", [&] { return rs->QueryInterface(IID_IDispatch, nullptr); }},
  };
  // ExpectAnswers runs the calls in list order on the same open recordset, which is closed only
  // afterwards.
  ExpectAnswers(calls, Allowed::NullPointer);
  EXPECT_EQ(rs->Close(), S_OK);
}

// Getters given a null out-pointer leave no BSTR, object or reference behind
// (a reference kept on a cached collection would keep its parents alive).
TEST_F(BadInput, NullOutPointersOfGettersLeaveNothingBehind) {
  dao::DBEngine& engine = Session().Engine();
  dao::Workspace& ws = Session().Workspace();
  ComPtr<dao::Recordset> rs = OpenTable1();
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  const OwnedVariant zero = OwnedVariant::I4(0);
  // Version and Name would return BSTRs and the others objects; ExpectAnswers' counts catch either
  // kind left behind.
  const Calls calls = {
      {"DBEngine.Workspaces", [&] { return engine.get_Workspaces(nullptr); }},
      {"Workspace.Databases", [&] { return ws.get_Databases(nullptr); }},
      {"Database.TableDefs", [&] { return Db().get_TableDefs(nullptr); }},
      {"Database.Recordsets", [&] { return Db().get_Recordsets(nullptr); }},
      {"Recordset.Fields", [&] { return rs->get_Fields(nullptr); }},
      {"Recordset.Properties", [&] { return rs->get_Properties(nullptr); }},
      {"DBEngine.Errors", [&] { return engine.get_Errors(nullptr); }},
      {"DBEngine.Version", [&] { return engine.get_Version(nullptr); }},
      {"Database.Name", [&] { return Db().get_Name(nullptr); }},
      {"TableDefs.Item", [&] { return tables->get_Item(zero.get(), nullptr); }},
      {"Fields.Item", [&] { return fields->get_Item(zero.get(), nullptr); }},
  };
  ExpectAnswers(calls, Allowed::NullPointer);
  EXPECT_EQ(rs->Close(), S_OK);
}

// DAO's names are at most 64 characters.
TEST_F(BadInput, NamesLongerThan64CharactersAreRefused) {
  const OwnedVariant omitted = OwnedVariant::Omitted();
  ComPtr<dao::TableDef> table;
  // 65 characters is one past the limit. The refusal may come at CreateTableDef or only at Append,
  // so when creation succeeds the table is completed and appended.
  HRESULT hr = Db().CreateTableDef(OwnedVariant::Text(std::string(65, 'x')).get(), omitted.get(), omitted.get(),
                                   omitted.get(), table.Out());
  if (SUCCEEDED(hr)) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(table->CreateField(OwnedVariant::Text("f").get(), OwnedVariant::I2(dao::dbLong).get(), omitted.get(),
                                 field.Out()),
              S_OK);
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
    ASSERT_EQ(fields->Append(field.get()), S_OK);
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
    hr = tables->Append(table.get());
  }
  // Only DAO's error passes; success at both steps fails the test.
  EXPECT_TRUE(Answered(hr, Allowed::DaoError));
}

TEST_F(BadInput, AppendedTableIsFoundInTheSameCollection) {
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  const OwnedVariant omitted = OwnedVariant::Omitted();
  ComPtr<dao::TableDef> table;
  ASSERT_EQ(Db().CreateTableDef(OwnedVariant::Text("Plain").get(), omitted.get(), omitted.get(), omitted.get(),
                                table.Out()),
            S_OK);
  ComPtr<dao::Field> field;
  ASSERT_EQ(table->CreateField(OwnedVariant::Text("f").get(), OwnedVariant::I2(dao::dbLong).get(), omitted.get(),
                               field.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->Append(field.get()), S_OK);
  // tables is the collection fetched before Append, and the lookup goes to that same object. The
  // new table must therefore appear in it without fetching TableDefs again.
  ASSERT_EQ(tables->Append(table.get()), S_OK);
  ComPtr<dao::TableDef> found;
  EXPECT_EQ(tables->get_Item(OwnedVariant::Text("Plain").get(), found.Out()), S_OK);
}

TEST_F(BadInput, AppendRefusesObjectsOfTheWrongKind) {
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  const OwnedVariant omitted = OwnedVariant::Omitted();
  // Loose never has its field appended, so it stays a TableDef without fields, and field stays a
  // loose Field object to offer where it does not belong.
  ComPtr<dao::TableDef> table;
  ASSERT_EQ(Db().CreateTableDef(OwnedVariant::Text("Loose").get(), omitted.get(), omitted.get(), omitted.get(),
                                table.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> field;
  ASSERT_EQ(table->CreateField(OwnedVariant::Text("f").get(), OwnedVariant::I2(dao::dbLong).get(), omitted.get(),
                               field.Out()),
            S_OK);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(table->get_Indexes(indexes.Out()), S_OK);
  ComPtr<dao::Recordset> rs = OpenTable1();
  ForeignObject foreign;
  SHORT countBefore = -1;
  // The count taken before the calls is compared afterwards, so a refused object that still joined
  // would show.
  ASSERT_EQ(tables->get_Count(&countBefore), S_OK);

  const Calls calls = {
      {"TableDefs.Append(null)", [&] { return tables->Append(nullptr); }},
      {"TableDefs.Append(Field)", [&] { return tables->Append(field.get()); }},
      {"TableDefs.Append(Database)", [&] { return tables->Append(&Db()); }},
      {"TableDefs.Append(Recordset)", [&] { return tables->Append(rs.get()); }},
      {"TableDefs.Append(foreign)", [&] { return tables->Append(&foreign); }},
      {"TableDefs.Append(table without fields)", [&] { return tables->Append(table.get()); }},
      {"Fields.Append(null)", [&] { return fields->Append(nullptr); }},
      {"Fields.Append(TableDef)", [&] { return fields->Append(table.get()); }},
      {"Fields.Append(foreign)", [&] { return fields->Append(&foreign); }},
      {"Fields.Append(Recordset)", [&] { return fields->Append(rs.get()); }},
      {"Indexes.Append(Field)", [&] { return indexes->Append(field.get()); }},
      {"Indexes.Append(foreign)", [&] { return indexes->Append(&foreign); }},
      {"Indexes.Append(null)", [&] { return indexes->Append(nullptr); }},
  };
  ExpectAnswers(calls, Allowed::DaoError);
  // One reference means any reference the engine took on the foreign object during the refused
  // calls was given back.
  EXPECT_EQ(foreign.References(), 1u) << "a refused object kept a reference";
  SHORT countAfter = -1;
  EXPECT_EQ(tables->get_Count(&countAfter), S_OK);
  EXPECT_EQ(countAfter, countBefore) << "a refused object joined TableDefs";
  EXPECT_EQ(rs->Close(), S_OK);
}

TEST_F(BadInput, ClosedObjectsAnswerWithDaoErrors) {
  // closed hands out its Fields and one Field before Close, so both outlive the recordset they
  // belong to.
  ComPtr<dao::Recordset> closed = OpenTable1();
  ComPtr<dao::Fields> closedFields;
  ASSERT_EQ(closed->get_Fields(closedFields.Out()), S_OK);
  ComPtr<dao::Field> closedField;
  ASSERT_EQ(closedFields->get_Item(OwnedVariant::I4(1).get(), closedField.Out()), S_OK);
  ASSERT_EQ(closed->Close(), S_OK);

  ComPtr<dao::Recordset> orphan = OpenTable1();  // its database closes below
  ComPtr<dao::Fields> orphanFields;
  ASSERT_EQ(orphan->get_Fields(orphanFields.Out()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::TableDef> table;
  ASSERT_EQ(tables->get_Item(OwnedVariant::Text(kEntryTable).get(), table.Out()), S_OK);
  // The database is closed only after orphan, tables and table were taken from it, so each now
  // belongs to a closed database while still held here.
  ASSERT_EQ(Db().Close(), S_OK);

  const OwnedVariant omitted = OwnedVariant::Omitted();
  const OwnedVariant field0 = OwnedVariant::I4(0);
  // Closing an already closed recordset or database must also answer with DAO's error rather than
  // success.
  const Calls calls = {
      {"closed Recordset.MoveNext", [&] { return closed->MoveNext(); }},
      {"closed Recordset.AddNew", [&] { return closed->AddNew(); }},
      {"closed Recordset.Close", [&] { return closed->Close(); }},
      {"closed Recordset.EOF", [&] { VARIANT_BOOL b; return closed->get_EOF(&b); }},
      {"closed Recordset.Collect", [&] { OwnedVariant v; return closed->get_Collect(field0.get(), v.Out()); }},
      {"field of closed Recordset.Value", [&] { OwnedVariant v; return closedField->get_Value(v.Out()); }},
      {"field of closed Recordset.Value =", [&] { return closedField->put_Value(OwnedVariant::I4(5).get()); }},
      {"closed Database.Close", [&] { return Db().Close(); }},
      {"closed Database.OpenRecordset", [&] {
         ComPtr<dao::Recordset> r;
         return Db().OpenRecordset(OwnedVariant::Text(kEntryTable).get().bstrVal, omitted.get(), omitted.get(),
                                   r.Out());
       }},
      {"closed Database.TableDefs", [&] { ComPtr<dao::TableDefs> t; return Db().get_TableDefs(t.Out()); }},
      {"closed Database.BeginTrans", [&] { return Db().BeginTrans(); }},
      {"recordset of closed Database.MoveFirst", [&] { return orphan->MoveFirst(); }},
      {"recordset of closed Database.AddNew", [&] { return orphan->AddNew(); }},
      {"recordset of closed Database.RecordCount", [&] { LONG n; return orphan->get_RecordCount(&n); }},
      {"tabledef of closed Database.RecordCount", [&] { LONG n; return table->get_RecordCount(&n); }},
      {"tabledef of closed Database.OpenRecordset", [&] {
         ComPtr<dao::Recordset> r;
         return table->OpenRecordset(omitted.get(), omitted.get(), r.Out());
       }},
  };
  ExpectAnswers(calls, Allowed::DaoError);
}

// The Fields of a closed recordset, and the Fields and TableDefs of a closed
// database, answer as their closed owner does.
TEST_F(BadInput, CollectionsOfClosedObjectsAnswerWithDaoErrors) {
  ComPtr<dao::Recordset> closed = OpenTable1();
  ComPtr<dao::Fields> closedFields;
  ASSERT_EQ(closed->get_Fields(closedFields.Out()), S_OK);
  ASSERT_EQ(closed->Close(), S_OK);
  ComPtr<dao::Recordset> orphan = OpenTable1();
  ComPtr<dao::Fields> orphanFields;
  ASSERT_EQ(orphan->get_Fields(orphanFields.Out()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  // Both collections were taken before the close, so they outlive the objects they came from.
  ASSERT_EQ(Db().Close(), S_OK);
  const OwnedVariant field0 = OwnedVariant::I4(0);
  const Calls calls = {
      {"fields of closed Recordset.Count", [&] { SHORT c; return closedFields->get_Count(&c); }},
      {"fields of closed Database.Item", [&] {
         ComPtr<dao::Field> f;
         return orphanFields->get_Item(field0.get(), f.Out());
       }},
      {"tables of closed Database.Count", [&] { SHORT c; return tables->get_Count(&c); }},
  };
  ExpectAnswers(calls, Allowed::DaoError);
}

TEST_F(BadInput, CollectionsRefusePositionsOutsideThem) {
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(Db().get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::Workspaces> workspaces;
  ASSERT_EQ(Session().Engine().get_Workspaces(workspaces.Out()), S_OK);
  ComPtr<dao::Errors> errors;
  ASSERT_EQ(Session().Engine().get_Errors(errors.Out()), S_OK);
  ComPtr<dao::Databases> databases;
  ASSERT_EQ(Session().Workspace().get_Databases(databases.Out()), S_OK);
  ComPtr<dao::Recordset> rs = OpenTable1();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(rs->get_Properties(properties.Out()), S_OK);
  ComPtr<dao::Recordsets> recordsets;
  ASSERT_EQ(Db().get_Recordsets(recordsets.Out()), S_OK);

  // The collections come from the engine, the workspace, the database and the recordset, so every
  // level is probed.
  ProbePositions(*tables.get(), "TableDefs");
  ProbePositions(*workspaces.get(), "Workspaces");
  ProbePositions(*errors.get(), "Errors");
  ProbePositions(*databases.get(), "Databases");
  ProbePositions(*fields.get(), "Fields");
  ProbePositions(*properties.get(), "Properties");
  ProbePositions(*recordsets.get(), "Recordsets");
  EXPECT_EQ(rs->Close(), S_OK);
}

TEST_F(BadInput, CursorMovesAndBookmarksFarOutside) {
  ComPtr<dao::Recordset> rs = OpenTable1();
  const OwnedVariant omitted = OwnedVariant::Omitted();
  // Moves past either end leave the cursor at EOF or BOF, as DAO documents.
  for (const LONG rows : {INT_MAX, INT_MIN, INT_MIN + 1}) {
    // Each move starts from the first row, so a positive count must land on EOF and a negative one
    // on BOF. INT_MIN cannot be negated within a LONG, while INT_MIN + 1 negates to INT_MAX.
    ASSERT_EQ(rs->MoveFirst(), S_OK);
    CountBadInput();
    EXPECT_EQ(rs->Move(rows, omitted.get()), S_OK) << rows;
    VARIANT_BOOL bof = 0, eof = 0;
    ASSERT_EQ(rs->get_BOF(&bof), S_OK);
    ASSERT_EQ(rs->get_EOF(&eof), S_OK);
    EXPECT_EQ(rows > 0 ? eof : bof, VARIANT_TRUE) << rows;
  }
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  // Values below 0, above 100, far above, and NaN must all be refused.
  for (const FLOAT percent : {-1.0f, 101.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_ANSWER(rs->put_PercentPosition(percent), Allowed::DaoError, "PercentPosition " + std::to_string(percent));

  // Bookmarks that this recordset never gave.
  std::vector<std::pair<const char*, SAFEARRAY*>> bookmarks;
  bookmarks.emplace_back("empty", SafeArrayCreateVector(VT_UI1, 0, 0));
  bookmarks.emplace_back("garbage bytes", SafeArrayCreateVector(VT_UI1, 0, 5));
  bookmarks.emplace_back("wrong element type", SafeArrayCreateVector(VT_BSTR, 0, 4));
  // Two dimensions of 4 elements each, both with lower bound 0.
  const SAFEARRAYBOUND square[2] = {{4, 0}, {4, 0}};
  bookmarks.emplace_back("two dimensions", SafeArrayCreate(VT_UI1, 2, square));
  bookmarks.emplace_back("null array", nullptr);
  for (auto& [label, array] : bookmarks) {
    // Only one-dimensional arrays of one-byte elements are filled with a fixed byte, up to the
    // count in their single bound; the empty vector gets no bytes.
    if (array != nullptr && SafeArrayGetDim(array) == 1 && array->cbElements == 1) {
      void* data = nullptr;
      ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
      std::memset(data, 0xEE, array->rgsabound[0].cElements);
      SafeArrayUnaccessData(array);
    }
    // put_Bookmark takes the address of the array pointer. The test destroys each array itself
    // after the call and skips the null one.
    EXPECT_ANSWER(rs->put_Bookmark(&array), Allowed::DaoError, std::string("Bookmark = ") + label);
    if (array != nullptr) SafeArrayDestroy(array);
  }
  EXPECT_EQ(rs->Close(), S_OK);
}

TEST_F(BadInput, BrokenUtf8InTheFileReadsAsText) {
  // Another program wrote bytes that are no UTF-8 into Target's text field.
  {
    // A placeholder row gives the overwrite something to change, since OverwriteText fails on an
    // empty table.
    ComPtr<dao::Recordset> target = OpenTarget();
    ASSERT_EQ(target->AddNew(), S_OK);
    ASSERT_EQ(target->put_Collect(OwnedVariant::Text("T").get(), OwnedVariant::Text("placeholder").get()), S_OK);
    ASSERT_EQ(target->Update(), S_OK);
    ASSERT_EQ(target->Close(), S_OK);
    // The fixture's database is closed so that SQLite writes the file with no DAO handle open on
    // it.
    ASSERT_EQ(Db().Close(), S_OK);
  }
  // The explicit length of 10 passes the bytes exactly as written.
  ASSERT_TRUE(OverwriteText(DatabasePath(), "Target", "T", std::string("\xC3\x28\xFF\xFE\xED\xA0\x80 ok", 10)));
  // A separate Database is opened because Db() stays closed; reopened is closed at the end.
  ComPtr<dao::Database> reopened = Session().OpenDatabase(DatabasePath());
  ComPtr<dao::Recordset> target;
  ASSERT_EQ(reopened->OpenRecordset(OwnedVariant::Text("Target").get().bstrVal,
                                    OwnedVariant::I2(dao::dbOpenTable).get(), OwnedVariant::Omitted().get(),
                                    target.Out()),
            S_OK);
  OwnedVariant read;
  CountBadInput();
  ASSERT_EQ(target->get_Collect(OwnedVariant::Text("T").get(), read.Out()), S_OK);
  ASSERT_EQ(read.get().vt, VT_BSTR);
  const std::u16string text(read.get().bstrVal, SysStringLen(read.get().bstrVal));
  // The read must still give text: some replacement character must appear, and the three
  // characters after the bad bytes must survive unchanged.
  EXPECT_NE(text.find(u'\xFFFD'), std::u16string::npos) << "malformed bytes read as U+FFFD";
  EXPECT_EQ(text.substr(text.size() - 3), u" ok");
  EXPECT_EQ(target->Close(), S_OK);
  EXPECT_EQ(reopened->Close(), S_OK);
}

}  // namespace
}  // namespace reliability
