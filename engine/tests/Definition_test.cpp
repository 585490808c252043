// Databases, table definitions, fields and indexes: made, kept in the file,
// read back; DAO's errors from the calls that raise them.
#include <fstream>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

using DefinitionTest = EngineTest;

// Builds a 50-row table and walks it both ways. It then closes the database while the recordset is
// still open, checks the file with the sqlite3 tool, and reopens it to read back the rows and the
// table's definition.
TEST_F(DefinitionTest, CreateFillWalkBothWaysCloseReopenAndReadBack) {
  {
    auto db = CreateDatabase("Rapalo.mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    // On a fresh table the counter numbers rows 1 to 50 in the order they are added, so the
    // forward walk can expect IntField to equal its own step count.
    for (int i = 1; i <= 50; ++i) AddRow(rs.get(), "Entry # " + std::to_string(i));
    ASSERT_EQ(rs->Close(), S_OK);

    rs = OpenTable(db.get(), "Table1");
    int forward = 0;
    while (!Eof(rs.get())) {
      ++forward;
      EXPECT_EQ(Collect(rs.get(), "IntField"), std::to_string(forward));
      // The field name is given in lower case on purpose: fields are looked up by name without
      // regard to case.
      EXPECT_EQ(Collect(rs.get(), "textfield"), "Entry # " + std::to_string(forward));
      ASSERT_EQ(rs->MoveNext(), S_OK);
    }
    EXPECT_EQ(forward, 50);
    // The backward walk starts on row 50. Each pass reads the row and then steps back, so after
    // row 1 MovePrevious lands on BOF, `backward` reaches 50 and the loop stops.
    ASSERT_EQ(rs->MoveLast(), S_OK);
    int backward = 0;
    do {
      EXPECT_EQ(Collect(rs.get(), "IntField"), std::to_string(50 - backward));
      ASSERT_EQ(rs->MovePrevious(), S_OK);
      ++backward;
    } while (!Bof(rs.get()));
    EXPECT_EQ(backward, 50);
    // Left open: closing the database closes it and flushes.
    ASSERT_EQ(db->Close(), S_OK);
    // The recordset outlived its database, so any move on it now fails with errObjectInvalid
    // instead of reaching a closed file.
    EXPECT_EQ(Dao(rs->MoveFirst()), dao::errObjectInvalid);
  }
  // The sqlite3 tool reads the file after the close, so this proves the rows were written to disk.
  // Its output puts "|" between columns and ends each row with a newline.
  EXPECT_EQ(Sqlite3(PathOf("Rapalo.mdb"), "select count(*), max(IntField) from Table1"), "50|50\n");

  auto db = OpenDatabase("Rapalo.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  LONG count = 0;
  ASSERT_EQ(rs->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 50);
  ASSERT_EQ(rs->MoveLast(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "Entry # 50");
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  SHORT tableCount = 0;
  ASSERT_EQ(tables->get_Count(&tableCount), S_OK);
  EXPECT_EQ(tableCount, 1);  // the engine's own tables stay hidden
  ComPtr<dao::TableDef> tdf;
  // "TABLE1" finds Table1 because table names are matched without regard to case.
  ASSERT_EQ(tables->get_Item(OwnedVariant::Text("TABLE1").get(), tdf.Out()), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> counter, text;
  // Position 0 is the first field defined, the counter, so its attributes must carry
  // dbAutoIncrField after a reopen.
  ASSERT_EQ(fields->get_Item(OwnedVariant::I2(0).get(), counter.Out()), S_OK);
  ASSERT_EQ(fields->get_Item(OwnedVariant::Text("textfield").get(), text.Out()), S_OK);
  LONG attributes = 0, size = 0;
  SHORT type = 0;
  counter->get_Attributes(&attributes);
  text->get_Size(&size);
  text->get_Type(&type);
  EXPECT_TRUE(attributes & dao::dbAutoIncrField);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(type, dao::dbText);
  LONG order = 0;
  ASSERT_EQ(db->get_CollatingOrder(&order), S_OK);
  EXPECT_EQ(order, 1033);
}

// Each failing create or open must give its DAO error number, set the out pointer to null and
// leave that same number as the last error.
TEST_F(DefinitionTest, DatabaseFilesGiveDaosErrors) {
  auto first = CreateDatabase("Twice.mdb");
  { std::ofstream(PathOf("NotADatabase.mdb")) << "This is plain text, long enough to be no SQLite header at all.\n"; }
  struct Case {
    const char* what;
    std::function<HRESULT(dao::Database**)> call;
    unsigned expected;
  };
  // Each case pairs one engine call, run against the fixture's folder, with the DAO error it must
  // give.
  const Case cases[] = {
      {"create over an existing file",
       [&](dao::Database** db) {
         // Twice.mdb already exists, because `first` created it above and still holds it open.
         return engine_->CreateDatabase(OwnedBstr(PathOf("Twice.mdb")).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                        omitted_.get(), db);
       },
       dao::errDatabaseExists},
      {"create where no folder is",
       [&](dao::Database** db) {
         // The folder "missing" was never made. The check after the loop makes sure the failed
         // create did not make it either.
         return engine_->CreateDatabase(OwnedBstr(PathOf("missing/x.mdb")).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                        omitted_.get(), db);
       },
       dao::errInvalidPath},
      {"open a missing file",
       [&](dao::Database** db) {
         return engine_->OpenDatabase(OwnedBstr(PathOf("Nothing.mdb")).get(), omitted_.get(), omitted_.get(),
                                      omitted_.get(), db);
       },
       dao::errFileNotFound},
      {"open a file that is no database",
       [&](dao::Database** db) {
         return engine_->OpenDatabase(OwnedBstr(PathOf("NotADatabase.mdb")).get(), omitted_.get(), omitted_.get(),
                                      omitted_.get(), db);
       },
       dao::errUnrecognizedFormat},
  };
  for (const auto& c : cases) {
    // The out pointer starts as a non-null value, so the next check proves the failing call itself
    // wrote null to it and did not just leave it untouched.
    dao::Database* db = reinterpret_cast<dao::Database*>(1);
    EXPECT_EQ(Dao(c.call(&db)), c.expected) << c.what;
    EXPECT_EQ(db, nullptr) << c.what;
    // Besides the returned HRESULT, the engine's last-error record must hold the same DAO number.
    EXPECT_EQ(LastErrorNumber(), static_cast<long>(c.expected)) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
}

// A read-only database reports it cannot be updated and refuses writes. A database opened
// exclusively keeps any second open out.
TEST_F(DefinitionTest, ReadOnlyAndExclusiveAreHonoured) {
  { auto db = CreateDatabase("Shared.mdb"); DefineTable1(db.get()); }
  {
    // The flags here are the reverse of those used for the exclusive open below. The expectations
    // show the second flag makes the database read-only.
    auto db = OpenDatabase("Shared.mdb", false, true);
    VARIANT_BOOL updatable = VARIANT_TRUE;
    ASSERT_EQ(db->get_Updatable(&updatable), S_OK);
    EXPECT_EQ(updatable, VARIANT_FALSE);
    auto rs = OpenTable(db.get(), "Table1");
    // Opening the table still succeeds on a read-only database; only the first write, AddNew,
    // fails.
    EXPECT_EQ(Dao(rs->AddNew()), dao::errReadOnly);
  }
  // The exclusive handle is kept in a named variable, so it is still open when the second
  // OpenDatabase tries the same file.
  auto exclusive = OpenDatabase("Shared.mdb", true, false);
  ComPtr<dao::Database> second;
  EXPECT_EQ(Dao(engine_->OpenDatabase(OwnedBstr(PathOf("Shared.mdb")).get(), omitted_.get(), omitted_.get(),
                                      omitted_.get(), second.Out())),
            dao::errFileInUse);
}

// Builds table, field and index objects that are each wrong in one way, then appends them. Every
// Append runs while the array below is being built, in the order listed, so each one sees the
// effects of the appends before it.
TEST_F(DefinitionTest, DefinitionsGiveDaosErrors) {
  auto db = CreateDatabase("Errors.mdb");
  DefineTable1(db.get());
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);

  ComPtr<dao::TableDef> again, empty;
  // "table1" differs from the existing Table1 only in case, which is why appending it later fails
  // with errTableExists.
  ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text("table1").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                               again.Out()),
            S_OK);
  ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text("Empty").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                               empty.Out()),
            S_OK);
  ComPtr<dao::Field> field, twin, typeless, tooLong;
  ASSERT_EQ(again->CreateField(OwnedVariant::Text("A").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               field.Out()),
            S_OK);
  // "a" clashes with "A" without regard to case, so appending it gives errFieldDefinedTwice.
  ASSERT_EQ(again->CreateField(OwnedVariant::Text("a").get(), OwnedVariant::I2(dao::dbText).get(), omitted_.get(),
                               twin.Out()),
            S_OK);
  ASSERT_EQ(again->CreateField(OwnedVariant::Text("T").get(), omitted_.get(), omitted_.get(), typeless.Out()), S_OK);
  // A text size of 256 is one past the largest text size allowed, 255.
  ASSERT_EQ(again->CreateField(OwnedVariant::Text("L").get(), OwnedVariant::I2(dao::dbText).get(),
                               OwnedVariant::I4(256).get(), tooLong.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(again->get_Fields(fields.Out()), S_OK);
  // `field` is appended once here, so appending it again later gives errFieldInCollection and not
  // a name clash.
  ASSERT_EQ(fields->Append(field.get()), S_OK);

  ComPtr<dao::TableDef> table1;
  ASSERT_EQ(tables->get_Item(OwnedVariant::Text("Table1").get(), table1.Out()), S_OK);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(table1->get_Indexes(indexes.Out()), S_OK);
  // Makes an index that is not yet appended. An empty `keys` leaves its Fields unset, which yields
  // the index without fields.
  auto makeIndex = [&](const char* name, bool primary, const char* keys) {
    ComPtr<dao::Index> index;
    EXPECT_EQ(table1->CreateIndex(OwnedVariant::Text(name).get(), index.Out()), S_OK);
    EXPECT_EQ(index->put_Primary(ole::ToVariantBool(primary)), S_OK);
    if (*keys) {
      EXPECT_EQ(index->put_Fields(OwnedVariant::Text(keys).get()), S_OK);
    }
    return index;
  };
  // The primary key is appended before the cases run. That is why "primarykey" clashes by name and
  // "Other" hits errPrimaryKeyExists.
  auto primary = makeIndex("PrimaryKey", true, "IntField");
  ASSERT_EQ(indexes->Append(primary.get()), S_OK);
  auto sameName = makeIndex("primarykey", false, "TextField");
  auto secondPrimary = makeIndex("Other", true, "TextField");
  auto noFields = makeIndex("NoFields", false, "");
  // 65 ASCII letters is one character past the 64-character limit that the widest name below just
  // meets.
  auto longIndex = makeIndex(std::string(65, 'i').c_str(), false, "TextField");
  // Jet counts characters: 64 two-byte letters make a name that fits.
  std::string widest;
  // In UTF-8 this name is 128 bytes long but only 64 characters, so a check that counted bytes
  // would reject it.
  for (int i = 0; i < 64; ++i) widest += "\u00e9";
  ComPtr<dao::Field> longField, widestField;
  ASSERT_EQ(again->CreateField(OwnedVariant::Text(std::string(65, 'f')).get(), OwnedVariant::I2(dao::dbLong).get(),
                               omitted_.get(), longField.Out()),
            S_OK);
  ASSERT_EQ(again->CreateField(OwnedVariant::Text(widest).get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               widestField.Out()),
            S_OK);
  constexpr unsigned kInvalidName = 3125;

  struct Case {
    const char* what;
    HRESULT hr;
    unsigned expected;
  };
  // The only case that should succeed expects 0: the 64-character field name.
  const Case cases[] = {
      {"a field defined twice", fields->Append(twin.get()), dao::errFieldDefinedTwice},
      {"a field without a type", fields->Append(typeless.get()), dao::errInvalidFieldType},
      {"a text longer than 255", fields->Append(tooLong.get()), dao::errInvalidArgument},
      {"a field appended twice", fields->Append(field.get()), dao::errFieldInCollection},
      {"a table that exists", tables->Append(again.get()), dao::errTableExists},
      {"a table without fields", tables->Append(empty.get()), dao::errNoFieldDefined},
      {"an index name taken", indexes->Append(sameName.get()), dao::errNameInCollection},
      {"a second primary key", indexes->Append(secondPrimary.get()), dao::errPrimaryKeyExists},
      {"an index without fields", indexes->Append(noFields.get()), dao::errNoFieldDefined},
      {"an index name of 65 characters", indexes->Append(longIndex.get()), kInvalidName},
      {"a field name of 65 characters", fields->Append(longField.get()), kInvalidName},
      {"a field name of 64 characters", fields->Append(widestField.get()), 0},
      {"an unknown type",
       again->CreateField(OwnedVariant::Text("X").get(), OwnedVariant::I2(13).get(), omitted_.get(), twin.Out()),
       dao::errInvalidFieldType},
      {"an unknown table", tables->get_Item(OwnedVariant::Text("Nope").get(), table1.Out()), dao::errItemNotFound},
      {"a position past the end", tables->get_Item(OwnedVariant::I4(1).get(), table1.Out()), dao::errItemNotFound},
      {"deleting an unknown table", tables->Delete(OwnedBstr("Nope").get()), dao::errItemNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.expected) << c.what;
  ComPtr<dao::Recordset> rs;
  // Opening a recordset on an unknown name reports errInputTableNotFound, not the errItemNotFound
  // that a collection lookup gives.
  EXPECT_EQ(Dao(db->OpenRecordset(OwnedBstr("Nope").get(), omitted_.get(), omitted_.get(), rs.Out())),
            dao::errInputTableNotFound);
}

// Fields deleted from a table before the table is appended never reach the file. Deleting an
// appended table removes it from the collection.
TEST_F(DefinitionTest, FieldsAndIndexesBeforeAppendCanBeDeletedAndTablesDropped) {
  auto db = CreateDatabase("Delete.mdb");
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(
      db->CreateTableDef(OwnedVariant::Text("T").get(), omitted_.get(), omitted_.get(), omitted_.get(), tdf.Out()),
      S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  for (const char* name : {"Keep", "Drop"}) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(tdf->CreateField(OwnedVariant::Text(name).get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               field.Out()),
              S_OK);
    ASSERT_EQ(fields->Append(field.get()), S_OK);
  }
  // "DROP" removes the field "Drop", because deletion matches names without regard to case.
  ASSERT_EQ(fields->Delete(OwnedBstr("DROP").get()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ASSERT_EQ(tables->Append(tdf.get()), S_OK);
  EXPECT_EQ(Sqlite3(PathOf("Delete.mdb"), "select name from pragma_table_info(\"T\")"), "Keep\n");
  ASSERT_EQ(tables->Delete(OwnedBstr("t").get()), S_OK);
  // A fresh TableDefs is fetched after the drop, and its count must be 0.
  ComPtr<dao::TableDefs> after;
  ASSERT_EQ(db->get_TableDefs(after.Out()), S_OK);
  ASSERT_EQ(after->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// Table, field, index and file names that contain quotes, brackets, blanks, semicolons or shell
// characters must arrive in the file exactly as given and still work for writing and Seek.
TEST_F(DefinitionTest, NamesWithQuotesBracketsBlanksAndSemicolonsAreSafe) {
  const std::string table = "Odd \"table\" [1]; drop";
  const std::string field = "a \"b\"; c]";
  const std::string file = "It's $HOME `odd`.mdb";
  auto db = CreateDatabase(file);
  DefineTable(db.get(), table, {{field, dao::dbText, 20}});
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(tables->get_Item(OwnedVariant::Text(table).get(), tdf.Out()), S_OK);
  ComPtr<dao::Index> index;
  ASSERT_EQ(tdf->CreateIndex(OwnedVariant::Text("idx \"x\"; y").get(), index.Out()), S_OK);
  ComPtr<dao::Field> key;
  // The index key is made from the table field's name only, with no type or size.
  ASSERT_EQ(index->CreateField(OwnedVariant::Text(field).get(), omitted_.get(), omitted_.get(), key.Out()), S_OK);
  VARIANT indexFields;
  // An index returns its Fields inside a VARIANT as a dispatch pointer. QueryInterface takes a
  // reference of its own to the Fields collection, so VariantClear can then release the VARIANT's
  // reference.
  ASSERT_EQ(index->get_Fields(&indexFields), S_OK);
  ASSERT_EQ(indexFields.vt, VT_DISPATCH);
  ComPtr<dao::Fields> keyFields;
  ASSERT_EQ(indexFields.pdispVal->QueryInterface(dao::InterfaceId<dao::Fields>::value,
                                                 reinterpret_cast<void**>(keyFields.Out())),
            S_OK);
  VariantClear(&indexFields);
  ASSERT_EQ(keyFields->Append(key.get()), S_OK);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  ASSERT_EQ(indexes->Append(index.get()), S_OK);

  auto rs = OpenTable(db.get(), table);
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(field).get(), OwnedVariant::Text("it's \"quoted\"").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  // The recordset switches to the new index so that Seek "=" looks the value up through it, quotes
  // included.
  ASSERT_EQ(rs->put_Index(OwnedBstr("idx \"x\"; y").get()), S_OK);
  ASSERT_EQ(rs->Seek(OwnedBstr("=").get(), OwnedVariant::Text("it's \"quoted\"").get(), omitted_.get(), omitted_.get(),
                     omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(),
                     omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get()),
            S_OK);
  VARIANT_BOOL noMatch = VARIANT_TRUE;
  ASSERT_EQ(rs->get_NoMatch(&noMatch), S_OK);
  EXPECT_EQ(noMatch, VARIANT_FALSE);
  EXPECT_EQ(Collect(rs.get(), field), "it's \"quoted\"");
  // The database is closed before the sqlite3 tool reads the file, so the row is on disk.
  ASSERT_EQ(db->Close(), S_OK);

  // Seen from outside, the file holds the names and the value as they were
  // given.
  const std::string query =
      "SELECT count(*) FROM \"Odd \"\"table\"\" [1]; drop\" WHERE \"a \"\"b\"\"; c]\" = 'it''s \"quoted\"'";
  EXPECT_EQ(Sqlite3(PathOf(file), query), "1\n");
}

// Each type is fed a text value and must come back as its own VARIANT type with the same text;
// Date is checked apart.
TEST_F(DefinitionTest, EveryFieldTypeKeepsItsValue) {
  auto db = CreateDatabase("Types.mdb");
  DefineTable(db.get(), "Types",
              {{"Bool", dao::dbBoolean, 0}, {"Byte", dao::dbByte, 0}, {"Int", dao::dbInteger, 0},
               {"Long", dao::dbLong, 0}, {"Money", dao::dbCurrency, 0}, {"Single", dao::dbSingle, 0},
               {"Double", dao::dbDouble, 0}, {"Date", dao::dbDate, 0}, {"Text", dao::dbText, 10},
               {"Memo", dao::dbMemo, 0}, {"Guid", dao::dbGUID, 0}});
  struct Case {
    const char* field;
    const char* in;
    VARTYPE vt;
    const char* out;
  };
  // "ten chars!" is exactly 10 characters, the full size of the Text field.
  const Case cases[] = {
      {"Bool", "-1", VT_BOOL, "-1"},       {"Byte", "200", VT_UI1, "200"},
      {"Int", "-12345", VT_I2, "-12345"},    {"Long", "2000000000", VT_I4, "2000000000"},
      {"Money", "12.3456", VT_CY, "12.3456"}, {"Single", "1.5", VT_R4, "1.5"},
      {"Double", "0.25", VT_R8, "0.25"},
      {"Text", "ten chars!", VT_BSTR, "ten chars!"}, {"Memo", "long text", VT_BSTR, "long text"},
      {"Guid", "{00025E15-0000-0000-C000-000000000046}", VT_BSTR, "{00025E15-0000-0000-C000-000000000046}"},
  };
  auto rs = OpenTable(db.get(), "Types");
  ASSERT_EQ(rs->AddNew(), S_OK);
  for (const auto& c : cases)
    EXPECT_EQ(rs->put_Collect(OwnedVariant::Text(c.field).get(), OwnedVariant::Text(c.in).get()), S_OK) << c.field;
  // Date is set from a double rather than text and read back below as VT_DATE holding the same
  // number.
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Date").get(), OwnedVariant::R8(36526.5).get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  OwnedVariant date;
  ASSERT_EQ(rs->get_Collect(OwnedVariant::Text("Date").get(), date.Out()), S_OK);
  EXPECT_EQ(date.get().vt, VT_DATE);
  EXPECT_EQ(date.get().date, 36526.5);
  for (const auto& c : cases) {
    OwnedVariant value;
    ASSERT_EQ(rs->get_Collect(OwnedVariant::Text(c.field).get(), value.Out()), S_OK) << c.field;
    EXPECT_EQ(value.get().vt, c.vt) << c.field;
    if (*c.out) {
      EXPECT_EQ(AsText(value.get()), c.out) << c.field;
    }
  }
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A created database joins the default workspace until it is closed. A field appended to a table
// that is already in the file becomes a new column at the next position.
TEST_F(DefinitionTest, OpenDatabasesJoinTheirWorkspaceAndTablesGrowInTheFile) {
  auto workspace = DefaultWorkspace();
  auto db = CreateDatabase("Grow.mdb");
  DefineTable1(db.get());
  ComPtr<dao::Databases> databases;
  ASSERT_EQ(workspace->get_Databases(databases.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(databases->get_Count(&count), S_OK);
  // Only the database made by this test is counted.
  EXPECT_EQ(count, 1);

  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::TableDef> tdf;
  // Position 0 is Table1, the only table in this database.
  ASSERT_EQ(tables->get_Item(OwnedVariant::I2(0).get(), tdf.Out()), S_OK);
  ComPtr<dao::Field> extra;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("Extra").get(), OwnedVariant::I2(dao::dbDouble).get(), omitted_.get(),
                             extra.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->Append(extra.get()), S_OK);
  SHORT position = -1;
  ASSERT_EQ(extra->get_OrdinalPosition(&position), S_OK);
  // IntField and TextField hold positions 0 and 1, so the new field takes 2.
  EXPECT_EQ(position, 2);

  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(tdf->OpenRecordset(omitted_.get(), omitted_.get(), rs.Out()), S_OK);
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Extra").get(), OwnedVariant::R8(2.5).get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "extra"), "2.5");
  // TextField was never set in this row; Null comes back as empty text.
  EXPECT_EQ(Collect(rs.get(), "TextField"), "");  // Null
  LONG records = 0;
  ASSERT_EQ(tdf->get_RecordCount(&records), S_OK);
  EXPECT_EQ(records, 1);

  ASSERT_EQ(db->Close(), S_OK);
  // The collection is fetched again after the close, and it no longer counts the database.
  ASSERT_EQ(workspace->get_Databases(databases.Out()), S_OK);
  ASSERT_EQ(databases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Dao(db->Close()), dao::errObjectInvalid);
  // A TableDef taken from a database that is now closed refuses to open a recordset, just as the
  // database refuses a second Close.
  EXPECT_EQ(Dao(tdf->OpenRecordset(omitted_.get(), omitted_.get(), rs.Out())), dao::errObjectInvalid);
}

}  // namespace
}  // namespace enginetest
