// Query definitions: stored in the file (MSysDaoQueries) and read back,
// temporary ones never stored, the namespace they share with tables, their
// parameters, running them, and DAO's errors from the calls that raise them.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// "Wrong data type for parameter."
constexpr unsigned kWrongParameterType = 3060;

// The helpers report with EXPECT_ rather than ASSERT_, because ASSERT_ cannot be used in a
// function that returns a value. A failed call is recorded, and the test goes on with an empty
// pointer, -1 or empty text.
class QueryDefTest : public EngineTest {
 protected:
  // CreateQueryDef(name, sql); name omitted when null.
  HRESULT Create(dao::Database* db, const char* name, const std::string& sql, ComPtr<dao::QueryDef>& out) {
    // A null name sends an omitted argument, not empty text. The temporary-query test tries both.
    const OwnedVariant nameArg = name ? OwnedVariant::Text(name) : OwnedVariant::Omitted();
    return db->CreateQueryDef(nameArg.get(), OwnedVariant::Text(sql).get(), out.Out());
  }
  // The lookup goes through the QueryDefs collection by name. It returns an empty pointer if the
  // item is not found, so callers check it with ASSERT_TRUE.
  ComPtr<dao::QueryDef> Stored(dao::Database* db, const std::string& name) {
    ComPtr<dao::QueryDefs> queries;
    EXPECT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
    ComPtr<dao::QueryDef> query;
    EXPECT_EQ(queries->get_Item(OwnedVariant::Text(name).get(), query.Out()), S_OK) << name;
    return query;
  }
  // The count starts at -1, so a failed get_Count cannot pass for an empty collection.
  SHORT QueryCount(dao::Database* db) {
    ComPtr<dao::QueryDefs> queries;
    EXPECT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
    SHORT count = -1;
    EXPECT_EQ(queries->get_Count(&count), S_OK);
    return count;
  }
  std::string Name(dao::QueryDef* query) {
    OwnedBstr name;
    EXPECT_EQ(query->get_Name(name.Out()), S_OK);
    return name.Text();
  }
  std::string Sql(dao::QueryDef* query) {
    OwnedBstr sql;
    EXPECT_EQ(query->get_SQL(sql.Out()), S_OK);
    return sql.Text();
  }
  // A member pointer lets one helper read either DateCreated or LastUpdated. Each must come back
  // as VT_DATE, and the helper returns the date's double.
  double Date(HRESULT (dao::QueryDef::*member)(VARIANT*), dao::QueryDef* query) {
    OwnedVariant date;
    EXPECT_EQ((query->*member)(date.Out()), S_OK);
    EXPECT_EQ(date.get().vt, VT_DATE);
    return date.get().date;
  }
  // The rows of MSysDaoQueries as the sqlite3 tool reads them.
  std::string StoredRows(const std::string& file) {
    // Rows come in rowid order, one "Name|SQL" line per query, and the result is empty text when
    // the table has no rows.
    return Sqlite3(PathOf(file), "SELECT Name, SQL FROM MSysDaoQueries ORDER BY rowid");
  }
};

TEST_F(QueryDefTest, ANamedQueryIsStoredAtOnceAndSurvivesReopening) {
  const std::string sql = "SELECT * FROM Table1 WHERE IntField > 5";
  // `created` is kept outside the inner scope, so it can be compared with the date read after
  // reopening.
  double created = 0;
  {
    auto db = CreateDatabase("Stored.mdb");
    DefineTable1(db.get());
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(Create(db.get(), "Recent", sql, query), S_OK) << LastErrorDescription();
    EXPECT_EQ(QueryCount(db.get()), 1);
    // Looking up "RECENT" finds "Recent", so lookups ignore case while Name gives back the stored
    // spelling.
    auto listed = Stored(db.get(), "RECENT");
    ASSERT_TRUE(listed);
    EXPECT_EQ(Name(listed.get()), "Recent");
    created = Date(&dao::QueryDef::get_DateCreated, query.get());
    // Only a plausible present-day date is required, not an exact one.
    EXPECT_GT(created, 40000.0) << "days since 1899-12-30";
    // At creation, LastUpdated equals DateCreated exactly.
    EXPECT_EQ(Date(&dao::QueryDef::get_LastUpdated, query.get()), created);
    VARIANT_BOOL updatable = VARIANT_FALSE;
    ASSERT_EQ(query->get_Updatable(&updatable), S_OK);
    EXPECT_EQ(updatable, VARIANT_TRUE);
    SHORT timeout = 0;
    ASSERT_EQ(query->get_ODBCTimeout(&timeout), S_OK);
    EXPECT_EQ(timeout, 60);
    // MaxRecords is set after creation, and the reopened query reads back 25, so the change
    // reached the file.
    ASSERT_EQ(query->put_MaxRecords(25), S_OK);
    // A query is no table.
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    SHORT tableCount = 0;
    ASSERT_EQ(tables->get_Count(&tableCount), S_OK);
    // The TableDefs still list only Table1, and opening the query's name as a table fails with
    // errInputTableNotFound.
    EXPECT_EQ(tableCount, 1);
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(Dao(db->OpenRecordset(OwnedBstr("Recent").get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                                    omitted_.get(), rs.Out())),
              dao::errInputTableNotFound);
  }
  // Closing the database at the end of the inner scope leaves exactly one row in the file.
  EXPECT_EQ(StoredRows("Stored.mdb"), "Recent|" + sql + "\n");

  auto db = OpenDatabase("Stored.mdb");
  EXPECT_EQ(QueryCount(db.get()), 1);
  ComPtr<dao::QueryDef> query;
  // The lowercase name finds the query on reopening as well.
  ASSERT_EQ(db->OpenQueryDef(OwnedBstr("recent").get(), query.Out()), S_OK);
  EXPECT_EQ(Name(query.get()), "Recent");
  EXPECT_EQ(Sql(query.get()), sql);
  EXPECT_EQ(Date(&dao::QueryDef::get_DateCreated, query.get()), created);
  LONG maxRecords = 0;
  ASSERT_EQ(query->get_MaxRecords(&maxRecords), S_OK);
  EXPECT_EQ(maxRecords, 25);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(query->get_Properties(properties.Out()), S_OK);
  ComPtr<dao::Property> property;
  // The SQL is also reachable as the property named "SQL", with the same text.
  ASSERT_EQ(properties->get_Item(OwnedVariant::Text("SQL").get(), property.Out()), S_OK);
  OwnedVariant value;
  ASSERT_EQ(property->get_Value(value.Out()), S_OK);
  EXPECT_EQ(AsText(value.get()), sql);
  SHORT type = -1;
  ASSERT_EQ(query->get_Type(&type), S_OK) << LastErrorDescription();
  EXPECT_EQ(type, dao::dbQSelect);
}

// The loop runs once with an empty name and once with the name omitted. Both must give an unnamed
// query that is never counted or written.
TEST_F(QueryDefTest, ATemporaryQueryIsNeverStoredAndClosesForGood) {
  auto db = CreateDatabase("Temporary.mdb");
  DefineTable1(db.get());
  for (const char* name : {"", static_cast<const char*>(nullptr)}) {
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(Create(db.get(), name, "SELECT * FROM Table1", query), S_OK);
    EXPECT_EQ(Name(query.get()), "");
    ASSERT_EQ(query->put_SQL(OwnedBstr("SELECT TextField FROM Table1").get()), S_OK);
    EXPECT_EQ(Sql(query.get()), "SELECT TextField FROM Table1");
    // After Close, reading SQL fails with errObjectInvalid and leaves the out null, and setting
    // SQL fails the same way.
    ASSERT_EQ(query->Close(), S_OK);
    OwnedBstr sql;
    EXPECT_EQ(Dao(query->get_SQL(sql.Out())), dao::errObjectInvalid);
    EXPECT_EQ(sql.get(), nullptr);
    EXPECT_EQ(Dao(query->put_SQL(OwnedBstr("SELECT 1").get())), dao::errObjectInvalid);
  }
  EXPECT_EQ(QueryCount(db.get()), 0);
  ASSERT_EQ(db->Close(), S_OK);
  // Nothing is written for a temporary query, even after the database closes.
  EXPECT_EQ(StoredRows("Temporary.mdb"), "");
}

TEST_F(QueryDefTest, AnUnnamedQueryNamedAndAppendedIsStored) {
  auto db = CreateDatabase("Append.mdb");
  ComPtr<dao::QueryDef> query;
  ASSERT_EQ(Create(db.get(), nullptr, "SELECT 1", query), S_OK);
  ComPtr<dao::QueryDefs> queries;
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  // Appending an unnamed query fails with errInvalidArgument. The same object is then named and
  // appended.
  EXPECT_EQ(Dao(queries->Append(query.get())), dao::errInvalidArgument) << "a query needs a name";
  ASSERT_EQ(query->put_Name(OwnedBstr("Later").get()), S_OK);
  ASSERT_EQ(queries->Append(query.get()), S_OK) << LastErrorDescription();
  // Appending the same query again gives errNameInCollection, and the count stays 1.
  EXPECT_EQ(Dao(queries->Append(query.get())), dao::errNameInCollection);
  SHORT count = 0;
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<dao::QueryDef> first;
  ASSERT_EQ(queries->get_Item(OwnedVariant::I2(0).get(), first.Out()), S_OK);
  EXPECT_EQ(Name(first.get()), "Later");
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(StoredRows("Append.mdb"), "Later|SELECT 1\n");
}

// Tables and queries share one namespace; nothing is left of a refused one.
TEST_F(QueryDefTest, ANameThatATableOrAQueryHasIsRefusedWith3012) {
  auto db = CreateDatabase("Names.mdb");
  DefineTable1(db.get());
  ComPtr<dao::QueryDef> taken, refused, temporary;
  // Renaming the unappended query to TABLE1 succeeds. The clash with the table is only found when
  // it is appended.
  ASSERT_EQ(Create(db.get(), "Taken", "SELECT 1", taken), S_OK);
  ASSERT_EQ(Create(db.get(), nullptr, "SELECT 2", temporary), S_OK);
  ASSERT_EQ(temporary->put_Name(OwnedBstr("TABLE1").get()), S_OK);
  ComPtr<dao::QueryDefs> queries;
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  ComPtr<dao::TableDef> table;
  // The table TAKEN is given a field before its Append is refused, so the refusal below comes from
  // its name alone.
  ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text("TAKEN").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                               table.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> field;
  ASSERT_EQ(table->CreateField(OwnedVariant::Text("F").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               field.Out()),
            S_OK);
  ASSERT_EQ(fields->Append(field.get()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);

  // std::function postpones each call until the loop reaches it, unlike the HRESULT values in the
  // other case tables. `name` is the spelling the error message must quote.
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    const char* name;
  };
  // The names differ in case from the existing ones, for example table1 against Table1 and TAKEN
  // against Taken. So the shared namespace ignores case.
  const Case cases[] = {
      {"a query named as a table", [&] { return Create(db.get(), "table1", "SELECT 1", refused); }, "table1"},
      {"a query named as a query", [&] { return Create(db.get(), "TAKEN", "SELECT 1", refused); }, "TAKEN"},
      {"an appended query named as a table", [&] { return queries->Append(temporary.get()); }, "TABLE1"},
      {"a query renamed as a table", [&] { return taken->put_Name(OwnedBstr("Table1").get()); }, "Table1"},
      {"a table named as a query", [&] { return tables->Append(table.get()); }, "TAKEN"},
  };
  for (const auto& c : cases) {
    // rfind with position 0 is a starts-with test. The description must begin with "Object
    // '<name>' already exists." using the name as given.
    EXPECT_EQ(Dao(c.call()), dao::errObjectExists) << c.what;
    EXPECT_EQ(LastErrorDescription().rfind(std::string("Object '") + c.name + "' already exists.", 0), 0u)
        << c.what << ": " << LastErrorDescription();
  }
  // After the refusals the rename left the name as it was, and one query and one table remain. The
  // file holds only Taken.
  EXPECT_EQ(Name(taken.get()), "Taken");
  EXPECT_EQ(QueryCount(db.get()), 1);
  SHORT tableCount = 0;
  ASSERT_EQ(tables->get_Count(&tableCount), S_OK);
  EXPECT_EQ(tableCount, 1);
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(StoredRows("Names.mdb"), "Taken|SELECT 1\n");
}

TEST_F(QueryDefTest, DeleteRemovesAStoredQueryAndAMissingOneIs3265) {
  auto db = CreateDatabase("Delete.mdb");
  ComPtr<dao::QueryDef> first, second, gone;
  ASSERT_EQ(Create(db.get(), "First", "SELECT 1", first), S_OK);
  ASSERT_EQ(Create(db.get(), "Second", "SELECT 2", second), S_OK);
  ComPtr<dao::QueryDefs> queries;
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  // Deleting "FIRST" removes "First", so deletion ignores case as well.
  ASSERT_EQ(queries->Delete(OwnedBstr("FIRST").get()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(db->DeleteQueryDef(OwnedBstr("Second").get()), S_OK);
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0) << "the collection follows the file";
  // These calls run as the array is built, after both deletions. Every one must give
  // errItemNotFound. That includes position 0 of the now-empty collection and put_SQL on the
  // deleted `first` object the test still holds.
  const struct {
    const char* what;
    HRESULT hr;
  } cases[] = {
      {"QueryDefs.Delete", queries->Delete(OwnedBstr("First").get())},
      {"DeleteQueryDef", db->DeleteQueryDef(OwnedBstr("Missing").get())},
      {"OpenQueryDef", db->OpenQueryDef(OwnedBstr("First").get(), gone.Out())},
      {"QueryDefs by name", queries->get_Item(OwnedVariant::Text("Second").get(), gone.Out())},
      {"QueryDefs by position", queries->get_Item(OwnedVariant::I2(0).get(), gone.Out())},
      {"a change of a deleted query", first->put_SQL(OwnedBstr("SELECT 3").get())},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), dao::errItemNotFound) << c.what;
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(StoredRows("Delete.mdb"), "");
}

TEST_F(QueryDefTest, SqlAndNamePutOnAStoredQueryAreStoredAndMoveLastUpdated) {
  {
    auto db = CreateDatabase("Change.mdb");
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(Create(db.get(), "Before", "SELECT 1", query), S_OK);
    const double created = Date(&dao::QueryDef::get_DateCreated, query.get());
    // Checked only when run, as DAO does.
    ASSERT_EQ(query->put_SQL(OwnedBstr("SELECT FROM WHERE").get()), S_OK);
    // LastUpdated must move strictly past DateCreated, while DateCreated stays fixed.
    const double updated = Date(&dao::QueryDef::get_LastUpdated, query.get());
    EXPECT_GT(updated, created);
    EXPECT_EQ(Date(&dao::QueryDef::get_DateCreated, query.get()), created);
    // The rename and the Connect change are stored, and the old name no longer opens.
    ASSERT_EQ(query->put_Name(OwnedBstr("After").get()), S_OK);
    ASSERT_EQ(query->put_Connect(OwnedBstr("ODBC;DSN=Elsewhere").get()), S_OK);
    ComPtr<dao::QueryDef> old;
    EXPECT_EQ(Dao(db->OpenQueryDef(OwnedBstr("Before").get(), old.Out())), dao::errItemNotFound);
  }
  // The file row shows the new name with SQL that does not parse, which was stored anyway. Connect
  // is read back after reopening.
  EXPECT_EQ(StoredRows("Change.mdb"), "After|SELECT FROM WHERE\n");
  auto db = OpenDatabase("Change.mdb");
  auto query = Stored(db.get(), "After");
  ASSERT_TRUE(query);
  EXPECT_EQ(Sql(query.get()), "SELECT FROM WHERE");
  OwnedBstr connect;
  ASSERT_EQ(query->get_Connect(connect.Out()), S_OK);
  EXPECT_EQ(connect.Text(), "ODBC;DSN=Elsewhere");
}

// Names reach SQLite bound, never in the text, and come back as they were.
TEST_F(QueryDefTest, HostileNamesAreStoredAndReadBackAsTheyAre) {
  // The names use quotes, a statement separator, brackets, double quotes and backticks.
  const std::string names[] = {"'; DROP TABLE Table1; --", "a]b", "[x] \"y\" `z`"};
  {
    auto db = CreateDatabase("Hostile.mdb");
    DefineTable1(db.get());
    for (const auto& name : names) {
      ComPtr<dao::QueryDef> query;
      ASSERT_EQ(Create(db.get(), name.c_str(), "SELECT * FROM Table1", query), S_OK) << name;
    }
    ComPtr<dao::QueryDef> renamed;
    // The query is renamed and then renamed back. The positional loop below expects creation
    // order, so after both renames a]b must still be second with its own name.
    ASSERT_EQ(db->OpenQueryDef(OwnedBstr("a]b").get(), renamed.Out()), S_OK);
    ASSERT_EQ(renamed->put_Name(OwnedBstr("a]b]").get()), S_OK);
    ASSERT_EQ(renamed->put_Name(OwnedBstr("a]b").get()), S_OK);
  }
  auto db = OpenDatabase("Hostile.mdb");
  ComPtr<dao::QueryDefs> queries;
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  ASSERT_EQ(count, 3);
  for (SHORT i = 0; i < count; ++i) {
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(queries->get_Item(OwnedVariant::I2(i).get(), query.Out()), S_OK);
    EXPECT_EQ(Name(query.get()), names[i]);
  }
  // Table1 is still there after queries named like a drop statement were stored and one of them
  // deleted.
  ASSERT_TRUE(TableDefOf(db.get(), "Table1"));
  ASSERT_EQ(queries->Delete(OwnedBstr(names[0]).get()), S_OK);
  ASSERT_TRUE(TableDefOf(db.get(), "Table1"));
  // Names DAO does not take at all.
  for (const std::string& refused : {std::string("line\nbreak"), std::string(65, 'q')}) {
    ComPtr<dao::QueryDef> query;
    // A name with a line break, and a 65-character name, are each refused with 3125. Neither is
    // added, so the count stays 2.
    EXPECT_EQ(Dao(Create(db.get(), refused.c_str(), "SELECT 1", query)), 3125u);
  }
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
}

// A file made before MSysDaoQueries has none; its first stored query makes
// the table. A file of another program has no catalogue at all.
TEST_F(QueryDefTest, FilesWithoutTheQueriesTableHaveNoneUntilOneIsStored) {
  {
    // The inner scope releases the database before the tool drops MSysDaoQueries from the file.
    auto db = CreateDatabase("Older.mdb");
    DefineTable1(db.get());
  }
  ASSERT_EQ(Sqlite3(PathOf("Older.mdb"), "DROP TABLE MSysDaoQueries"), "");
  // Foreign.db is a plain SQLite file made by the tool alone.
  ASSERT_EQ(Sqlite3(PathOf("Foreign.db"), "CREATE TABLE Plain(a INTEGER, b TEXT)"), "");
  // Neither file has a queries table. Counting, opening and deleting must each behave as for an
  // empty collection, and the first Create must make the table. Reopening then finds the stored
  // query.
  for (const char* file : {"Older.mdb", "Foreign.db"}) {
    {
      auto db = OpenDatabase(file);
      EXPECT_EQ(QueryCount(db.get()), 0) << file;
      ComPtr<dao::QueryDef> query;
      EXPECT_EQ(Dao(db->OpenQueryDef(OwnedBstr("Q").get(), query.Out())), dao::errItemNotFound) << file;
      EXPECT_EQ(Dao(db->DeleteQueryDef(OwnedBstr("Q").get())), dao::errItemNotFound) << file;
      ASSERT_EQ(Create(db.get(), "Q", "SELECT 1", query), S_OK) << file << ": " << LastErrorDescription();
    }
    auto db = OpenDatabase(file);
    EXPECT_EQ(QueryCount(db.get()), 1) << file;
    EXPECT_EQ(Sql(Stored(db.get(), "Q").get()), "SELECT 1") << file;
  }
}

TEST_F(QueryDefTest, AReadOnlyDatabaseStoresNothing) {
  {
    auto db = CreateDatabase("ReadOnly.mdb");
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(Create(db.get(), "Kept", "SELECT 1", query), S_OK);
  }
  // The database is opened so that writes are refused, as the errReadOnly checks below show.
  auto db = OpenDatabase("ReadOnly.mdb", false, true);
  auto query = Stored(db.get(), "Kept");
  ASSERT_TRUE(query);
  VARIANT_BOOL updatable = VARIANT_TRUE;
  ASSERT_EQ(query->get_Updatable(&updatable), S_OK);
  // A stored query of this database reports itself not updatable.
  EXPECT_EQ(updatable, VARIANT_FALSE);
  ComPtr<dao::QueryDef> created;
  EXPECT_EQ(Dao(Create(db.get(), "New", "SELECT 1", created)), dao::errReadOnly);
  EXPECT_EQ(Dao(query->put_SQL(OwnedBstr("SELECT 2").get())), dao::errReadOnly);
  EXPECT_EQ(Dao(db->DeleteQueryDef(OwnedBstr("Kept").get())), dao::errReadOnly);
  // The refused put_SQL left the stored SQL as it was.
  EXPECT_EQ(Sql(query.get()), "SELECT 1");
  // A temporary query changes nothing and is allowed.
  ASSERT_EQ(Create(db.get(), "", "SELECT 3", created), S_OK);
  ASSERT_EQ(db->Close(), S_OK);
  OwnedBstr sql;
  // Closing the database makes its query answer errObjectInvalid.
  EXPECT_EQ(Dao(query->get_SQL(sql.Out())), dao::errObjectInvalid) << "its database is closed";
}

TEST_F(QueryDefTest, ParametersAreListedWithTheirTypesAndValuesAreChecked) {
  auto db = CreateDatabase("Parameters.mdb");
  DefineTable1(db.get());
  ComPtr<dao::QueryDef> query;
  // Low and When are declared. Who appears only in WHERE, so it becomes a third parameter after
  // the declared ones.
  ASSERT_EQ(Create(db.get(), "ByRange",
                   "PARAMETERS [Low] Long, [When] DateTime; SELECT * FROM Table1 WHERE IntField > [Low] AND "
                   "TextField = Who",
                   query),
            S_OK);
  ComPtr<dao::Parameters> parameters;
  ASSERT_EQ(query->get_Parameters(parameters.Out()), S_OK) << LastErrorDescription();
  SHORT count = 0;
  ASSERT_EQ(parameters->get_Count(&count), S_OK);
  ASSERT_EQ(count, 3);
  const struct {
    const char* name;
    SHORT type;
  } expected[] = {{"Low", dao::dbLong}, {"When", dao::dbDate}, {"Who", dao::dbText}};
  for (SHORT i = 0; i < count; ++i) {
    ComPtr<dao::Parameter> parameter;
    ASSERT_EQ(parameters->get_Item(OwnedVariant::I2(i).get(), parameter.Out()), S_OK);
    OwnedBstr name;
    ASSERT_EQ(parameter->get_Name(name.Out()), S_OK);
    EXPECT_EQ(name.Text(), expected[i].name);
    SHORT type = 0;
    ASSERT_EQ(parameter->get_Type(&type), S_OK);
    EXPECT_EQ(type, expected[i].type) << expected[i].name;
  }
  ComPtr<dao::Parameter> low, when, who;
  // "low" finds Low, so parameter names are matched without case too.
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("low").get(), low.Out()), S_OK);
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("When").get(), when.Out()), S_OK);
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("Who").get(), who.Out()), S_OK);
  // Text that does not fit the declared type is refused with 3060 for both Long and DateTime.
  EXPECT_EQ(Dao(low->put_Value(OwnedVariant::Text("not a number").get())), kWrongParameterType);
  EXPECT_EQ(Dao(when->put_Value(OwnedVariant::Text("no date").get())), kWrongParameterType);
  // Text that does fit is converted: "12" is stored as VT_I4 12.
  ASSERT_EQ(low->put_Value(OwnedVariant::Text("12").get()), S_OK);
  OwnedVariant value;
  ASSERT_EQ(low->get_Value(value.Out()), S_OK);
  EXPECT_EQ(value.get().vt, VT_I4);
  EXPECT_EQ(value.get().lVal, 12);
  // An undeclared parameter takes any value as it is.
  ASSERT_EQ(who->put_Value(OwnedVariant::I4(7).get()), S_OK);
  // The text value replaces the earlier integer and is read back unchanged.
  ASSERT_EQ(who->put_Value(OwnedVariant::Text("anything").get()), S_OK);
  ASSERT_EQ(who->get_Value(value.Out()), S_OK);
  EXPECT_EQ(AsText(value.get()), "anything");
}

TEST_F(QueryDefTest, AStoredQueryRunsAfterReopeningWithItsParameterBound) {
  {
    auto db = CreateDatabase("Runs.mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    // As the expected results show, IntField numbers the rows 1 to 4. So Low = 2 keeps three and
    // four, and Low = 1 makes the update touch 3 rows.
    for (const char* text : {"one", "two", "three", "four"}) AddRow(rs.get(), text);
    ComPtr<dao::QueryDef> select, update;
    ASSERT_EQ(Create(db.get(), "Above", "PARAMETERS Low Long; SELECT TextField FROM Table1 WHERE IntField > Low",
                     select),
              S_OK);
    ASSERT_EQ(Create(db.get(), "Rename",
                     "PARAMETERS Low Long; UPDATE Table1 SET TextField = 'big' WHERE IntField > Low", update),
              S_OK);
  }
  auto db = OpenDatabase("Runs.mdb");
  auto select = Stored(db.get(), "Above");
  ASSERT_TRUE(select);
  ComPtr<dao::Parameters> parameters;
  ASSERT_EQ(select->get_Parameters(parameters.Out()), S_OK) << LastErrorDescription();
  ComPtr<dao::Parameter> low;
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("Low").get(), low.Out()), S_OK);
  ComPtr<dao::Recordset> rs;
  const HRESULT withoutValue =
      select->OpenRecordset(OwnedVariant::I2(dao::dbOpenSnapshot).get(), omitted_.get(), rs.Out());
  // Running with Low still unset gives errTooFewParameters.
  EXPECT_EQ(Dao(withoutValue), dao::errTooFewParameters);
  ASSERT_EQ(low->put_Value(OwnedVariant::I4(2).get()), S_OK);
  ASSERT_EQ(select->OpenRecordset(OwnedVariant::I2(dao::dbOpenSnapshot).get(), omitted_.get(), rs.Out()), S_OK)
      << LastErrorDescription();
  EXPECT_EQ(Texts(rs.get()), (std::vector<std::string>{"three", "four"}));
  ASSERT_EQ(rs->Close(), S_OK);

  auto update = Stored(db.get(), "Rename");
  ASSERT_EQ(update->get_Parameters(parameters.Out()), S_OK);
  ASSERT_EQ(parameters->get_Item(OwnedVariant::I2(0).get(), low.Out()), S_OK);
  ASSERT_EQ(low->put_Value(OwnedVariant::I4(1).get()), S_OK);
  // The update runs with dbFailOnError, and RecordsAffected reports the 3 rows with IntField above
  // 1.
  ASSERT_EQ(update->Execute(OwnedVariant::I4(dao::dbFailOnError).get()), S_OK) << LastErrorDescription();
  LONG affected = 0;
  ASSERT_EQ(update->get_RecordsAffected(&affected), S_OK);
  EXPECT_EQ(affected, 3);
  // Execute refuses a query that returns records, with errExecuteSelect.
  EXPECT_EQ(Dao(select->Execute(omitted_.get())), dao::errExecuteSelect);
  VARIANT_BOOL returns = VARIANT_FALSE;
  ASSERT_EQ(select->get_ReturnsRecords(&returns), S_OK);
  EXPECT_EQ(returns, VARIANT_TRUE);
  ASSERT_EQ(update->get_ReturnsRecords(&returns), S_OK);
  EXPECT_EQ(returns, VARIANT_FALSE);
  SHORT type = 0;
  ASSERT_EQ(update->get_Type(&type), S_OK);
  // The update's Type is not dbQSelect, and its ReturnsRecords is false.
  EXPECT_NE(type, dao::dbQSelect);
}

TEST_F(QueryDefTest, StoredQueriesStandForTablesRunByNameAndBindHostileValuesAsValues) {
  {
    auto db = CreateDatabase("Nest.mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    for (const char* text : {"one", "two", "three"}) AddRow(rs.get(), text);
    ASSERT_EQ(rs->Close(), S_OK);
    ComPtr<dao::QueryDef> query;
    // Odd keeps the rows with odd IntField, which are one and three.
    ASSERT_EQ(Create(db.get(), "Odd", "SELECT IntField, TextField FROM Table1 WHERE IntField Mod 2 = 1", query), S_OK);
    // OddLong reads from Odd. With Min = 4, only "three" has at least 4 letters.
    ASSERT_EQ(Create(db.get(), "OddLong", "PARAMETERS Min Long; SELECT TextField FROM Odd WHERE Len(TextField) >= Min",
                     query),
              S_OK);
    ASSERT_EQ(Create(db.get(), "AddOne", "PARAMETERS T Text; INSERT INTO Table1 (TextField) VALUES (T)", query),
              S_OK);
    ASSERT_EQ(Create(db.get(), "SetOne", "PARAMETERS T Text; UPDATE Table1 SET TextField = T WHERE IntField = 1",
                     query),
              S_OK);
    // The two queries name each other, yet both are accepted, because the SQL is checked only when
    // it runs.
    ASSERT_EQ(Create(db.get(), "Loop1", "SELECT * FROM Loop2", query), S_OK);
    ASSERT_EQ(Create(db.get(), "Loop2", "SELECT * FROM Loop1", query), S_OK);
  }
  auto db = OpenDatabase("Nest.mdb");
  // A query named in FROM, with its own parameters joining the outer ones.
  auto oddLong = Stored(db.get(), "OddLong");
  ComPtr<dao::Parameters> parameters;
  ASSERT_EQ(oddLong->get_Parameters(parameters.Out()), S_OK);
  ComPtr<dao::Parameter> min;
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("Min").get(), min.Out()), S_OK);
  ASSERT_EQ(min->put_Value(OwnedVariant::I4(4).get()), S_OK);
  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(oddLong->OpenRecordset(omitted_.get(), omitted_.get(), rs.Out()), S_OK) << LastErrorDescription();
  EXPECT_EQ(Texts(rs.get()), (std::vector<std::string>{"three"}));
  ASSERT_EQ(rs->Close(), S_OK);
  // Its fields, without running it.
  ComPtr<dao::Fields> queryFields;
  // The fields are known without opening a recordset: a single text column.
  ASSERT_EQ(oddLong->get_Fields(queryFields.Out()), S_OK) << LastErrorDescription();
  SHORT fieldCount = 0;
  ASSERT_EQ(queryFields->get_Count(&fieldCount), S_OK);
  EXPECT_EQ(fieldCount, 1);
  ComPtr<dao::Field> textField;
  ASSERT_EQ(queryFields->get_Item(OwnedVariant::I2(0).get(), textField.Out()), S_OK);
  SHORT fieldType = 0;
  ASSERT_EQ(textField->get_Type(&fieldType), S_OK);
  EXPECT_EQ(fieldType, dao::dbText);
  // A query's name where a recordset's source or a statement goes.
  ASSERT_EQ(db->OpenRecordset(OwnedBstr("Odd").get(), omitted_.get(), omitted_.get(), rs.Out()), S_OK);
  // A query's name as the recordset source gives Odd's rows, one and three.
  EXPECT_EQ(Texts(rs.get()), (std::vector<std::string>{"one", "three"}));
  ASSERT_EQ(rs->Close(), S_OK);
  // Executing by name without parameter values gives errTooFewParameters.
  EXPECT_EQ(Dao(db->Execute(OwnedBstr("AddOne").get(), omitted_.get())), dao::errTooFewParameters);
  auto addOne = Stored(db.get(), "AddOne");
  ASSERT_EQ(addOne->get_Parameters(parameters.Out()), S_OK);
  ComPtr<dao::Parameter> text;
  ASSERT_EQ(parameters->get_Item(OwnedVariant::I2(0).get(), text.Out()), S_OK);
  // The value reaches the table as text. The file check at the end shows it stored as a row, with
  // Table1 intact.
  ASSERT_EQ(text->put_Value(OwnedVariant::Text("'); DROP TABLE Table1; --").get()), S_OK);
  ASSERT_EQ(addOne->Execute(OwnedVariant::I4(dao::dbFailOnError).get()), S_OK) << LastErrorDescription();
  // A query's Execute holds the rows it writes to the fields' rules too.
  ASSERT_EQ(text->put_Value(OwnedVariant::Text("").get()), S_OK);
  // Table1 refuses zero-length text in TextField, as these expectations show, for both the INSERT
  // and the UPDATE query.
  EXPECT_EQ(Dao(addOne->Execute(OwnedVariant::I4(dao::dbFailOnError).get())), dao::errZeroLengthString);
  auto setOne = Stored(db.get(), "SetOne");
  ASSERT_EQ(setOne->get_Parameters(parameters.Out()), S_OK);
  ASSERT_EQ(parameters->get_Item(OwnedVariant::I2(0).get(), text.Out()), S_OK);
  ASSERT_EQ(text->put_Value(OwnedVariant::Text("").get()), S_OK);
  EXPECT_EQ(Dao(setOne->Execute(OwnedVariant::I4(dao::dbFailOnError).get())), dao::errZeroLengthString);
  // The looping pair fails to open with 3103.
  EXPECT_EQ(Dao(db->OpenRecordset(OwnedBstr("Loop1").get(), omitted_.get(), omitted_.get(), rs.Out())), 3103u);
  // Run again after the table changed: a field added shows.
  ASSERT_EQ(db->Execute(OwnedBstr("ALTER TABLE Table1 ADD COLUMN Extra LONG").get(), omitted_.get()), S_OK);
  // Odd gives 2 columns, and Table1 now has 3 after adding Extra, for 5 fields in all.
  ASSERT_EQ(db->OpenRecordset(OwnedBstr("SELECT * FROM Odd AS o, Table1 AS t WHERE o.IntField = t.IntField").get(),
                              omitted_.get(), omitted_.get(), rs.Out()),
            S_OK)
      << LastErrorDescription();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(rs->Close(), S_OK);
  ASSERT_EQ(db->Close(), S_OK);
  // The failed empty-text runs left no row and no change. Only the three first rows and the bound
  // text remain, in IntField order.
  EXPECT_EQ(Sqlite3(PathOf("Nest.mdb"), "SELECT TextField FROM Table1 ORDER BY IntField"),
            "one\ntwo\nthree\n'); DROP TABLE Table1; --\n");
}

}  // namespace
}  // namespace enginetest
