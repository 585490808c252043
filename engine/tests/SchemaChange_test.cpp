// Definitions follow the file: a table appended in a transaction that was
// rolled back is gone everywhere, and a field appended through one Database
// is in the next recordset of every other.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class SchemaChangeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto db = CreateDatabase("Schema.mdb");
    DefineTable1(db.get());
    AddRow(OpenTable(db.get(), "Table1").get(), "one");
  }
  SHORT CountOf(dao::TableDefs* tables) {
    SHORT count = -1;
    EXPECT_EQ(tables->get_Count(&count), S_OK);
    return count;
  }
  SHORT FieldCount(dao::Recordset* rs) {
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(rs->get_Fields(fields.Out()), S_OK);
    SHORT count = -1;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    return count;
  }
  // Appends a Long field "Added" to Table1 through db.
  void AppendField(dao::Database* db) {
    ComPtr<dao::TableDef> table = TableDefOf(db, "Table1");
    ASSERT_TRUE(table);
    ComPtr<dao::Field> field;
    ASSERT_EQ(table->CreateField(OwnedVariant::Text("Added").get(), OwnedVariant::I2(dao::dbLong).get(),
                                 omitted_.get(), field.Out()),
              S_OK);
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
    ASSERT_EQ(fields->Append(field.get()), S_OK);
  }
};

// Before, TableDefs said 3265 and OpenRecordset 3219: the table half
// existed.
TEST_F(SchemaChangeTest, ATableAppendedInARolledBackTransactionIsGoneEverywhere) {
  auto db = OpenDatabase("Schema.mdb");
  ComPtr<dao::TableDefs> held;
  ASSERT_EQ(db->get_TableDefs(held.Out()), S_OK);
  ASSERT_EQ(CountOf(held.get()), 1);
  ASSERT_EQ(engine_->BeginTrans(), S_OK);
  DefineTable(db.get(), "Passing", {{"TextField", dao::dbText, 20}});
  {
    auto rs = OpenTable(db.get(), "Passing");
    AddRow(rs.get(), "inside");
    EXPECT_EQ(CountOf(held.get()), 2);
  }
  ASSERT_EQ(engine_->Rollback(), S_OK);

  ComPtr<dao::TableDefs> fresh;
  ASSERT_EQ(db->get_TableDefs(fresh.Out()), S_OK);
  for (dao::TableDefs* tables : {fresh.get(), held.get()}) {
    ComPtr<dao::TableDef> gone;
    EXPECT_EQ(Dao(tables->get_Item(OwnedVariant::Text("Passing").get(), gone.Out())), dao::errItemNotFound);
    EXPECT_EQ(CountOf(tables), 1);
  }
  ComPtr<dao::Recordset> rs;
  EXPECT_EQ(Dao(db->OpenRecordset(OwnedBstr("Passing").get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                                  OwnedVariant::I2(0).get(), rs.Out())),
            dao::errInputTableNotFound);
  EXPECT_EQ(Sqlite3(PathOf("Schema.mdb"), "SELECT count(*) FROM sqlite_master WHERE name='Passing';"), "0\n");
  // And it can be defined again, whole.
  DefineTable(db.get(), "Passing", {{"Other", dao::dbLong, 0}});
  EXPECT_EQ(CountOf(held.get()), 2);
  auto again = OpenTable(db.get(), "Passing");
  EXPECT_EQ(FieldCount(again.get()), 1);
}

// Before, the field was in TableDefs but not in a new recordset of the
// other Database.
TEST_F(SchemaChangeTest, AFieldAppendedThroughOneDatabaseIsInTheNextRecordsetOfAnother) {
  struct Case {
    const char* where;
    bool otherWorkspace;
  };
  for (const Case c : {Case{"the same workspace", false}, Case{"another workspace", true}}) {
    SCOPED_TRACE(c.where);
    auto workspace = c.otherWorkspace ? NewWorkspace("Other") : DefaultWorkspace();
    auto reader = OpenDatabaseIn(workspace.get(), "Schema.mdb");
    auto before = OpenTable(reader.get(), "Table1");
    const SHORT fieldsBefore = FieldCount(before.get());
    auto changer = OpenDatabase("Schema.mdb");
    AppendField(changer.get());
    // The recordset opened before keeps its fields and still writes.
    EXPECT_EQ(FieldCount(before.get()), fieldsBefore);
    AddRow(before.get(), "through the old fields");
    ASSERT_EQ(before->Close(), S_OK);

    auto after = OpenTable(reader.get(), "Table1");
    EXPECT_EQ(FieldCount(after.get()), fieldsBefore + 1);
    ASSERT_EQ(after->AddNew(), S_OK);
    ASSERT_EQ(after->put_Collect(OwnedVariant::Text("Added").get(), OwnedVariant::I4(42).get()), S_OK);
    ASSERT_EQ(after->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("new").get()), S_OK);
    EXPECT_EQ(after->Update(), S_OK) << LastErrorDescription();
    ASSERT_EQ(after->Close(), S_OK);
    EXPECT_EQ(Sqlite3(PathOf("Schema.mdb"), "SELECT TextField, Added FROM Table1 WHERE Added IS NOT NULL;"),
              "new|42\n");
    ComPtr<dao::TableDef> table = TableDefOf(reader.get(), "Table1");
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(table->get_Fields(fields.Out()), S_OK);
    SHORT defined = 0;
    ASSERT_EQ(fields->get_Count(&defined), S_OK);
    EXPECT_EQ(defined, fieldsBefore + 1);
    // Start the next case from the table as it was.
    changer.Reset();
    reader.Reset();
    if (c.otherWorkspace) {
      ASSERT_EQ(workspace->Close(), S_OK);
    }
    auto db = OpenDatabase("Schema.mdb");
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    ASSERT_EQ(tables->Delete(OwnedBstr("Table1").get()), S_OK);
    DefineTable1(db.get());
  }
}

}  // namespace
}  // namespace enginetest
