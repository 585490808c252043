// What every member of every engine object answers the same way: a null
// out-pointer is E_POINTER and nothing else happens (nothing made, opened,
// changed or recorded in Errors), and an object that was closed, or belongs
// to one that was, answers 3420 with its out-values empty.
#include <filesystem>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// MembersTest adds only the Case record to EngineTest. Each case pairs a label with the HRESULT
// its call already returned, so every call in a table runs while the array is built, in the listed
// order, before any check is made.
class MembersTest : public EngineTest {
 protected:
  // `hr` is fixed when the array is built and is never re-run. `what` is streamed into the failure
  // message, so a failing entry names its member.
  struct Case {
    const char* what;
    HRESULT hr;
  };
};

// Before, a null out-pointer was 3001, recorded in Errors, and some members
// (those not offered, the Errors and Workspaces of the engine) answered
// otherwise.
TEST_F(MembersTest, ANullOutPointerIsEPointerAndNothingElseHappens) {
  // The setup makes one object of each kind the table calls into: engine, workspace, database,
  // table definition, recordset, both kinds of Fields and Field, an index, Properties and
  // Property, Errors and Error.
  auto db = CreateDatabase("Members.mdb");
  DefineTable1(db.get());
  auto rs = OpenTable(db.get(), "Table1");
  AddRow(rs.get(), "one");
  // The recordset is put on its one row, so that members reading the current record have one. That
  // leaves the null out-pointer as the only thing wrong with those calls.
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  auto tdf = TableDefOf(db.get(), "Table1");
  ASSERT_TRUE(tdf);
  ComPtr<dao::Fields> rsFields, defFields;
  ASSERT_EQ(rs->get_Fields(rsFields.Out()), S_OK);
  ASSERT_EQ(tdf->get_Fields(defFields.Out()), S_OK);
  ComPtr<dao::Field> rsField, defField;
  // Position 1 is taken from both the recordset's Fields and the definition's Fields, so Field
  // members are tried on both kinds of field.
  ASSERT_EQ(rsFields->get_Item(OwnedVariant::I2(1).get(), rsField.Out()), S_OK);
  ASSERT_EQ(defFields->get_Item(OwnedVariant::I2(1).get(), defField.Out()), S_OK);
  ComPtr<dao::Index> index;
  // The index is only created here, never appended. The table just needs an Index object to call
  // members on.
  ASSERT_EQ(tdf->CreateIndex(OwnedVariant::Text("ByText").get(), index.Out()), S_OK);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(db->get_Properties(properties.Out()), S_OK);
  ComPtr<dao::Property> property;
  ASSERT_EQ(properties->get_Item(OwnedVariant::I2(0).get(), property.Out()), S_OK);
  ComPtr<dao::Workspace> workspace = DefaultWorkspace();
  // A failure to stand in Errors, which no case below may replace.
  ASSERT_EQ(Dao(db->Execute(OwnedBstr("x").get(), omitted_.get())), 3129u);
  // Errors is read after the failed Execute, so item 0 exists and gives the Error.Number and
  // Error.Description cases an object.
  ComPtr<dao::Errors> errors;
  ASSERT_EQ(engine_->get_Errors(errors.Out()), S_OK);
  ComPtr<dao::Error> error;
  ASSERT_EQ(errors->get_Item(OwnedVariant::I2(0).get(), error.Out()), S_OK);
  // The description is kept as text so that, after the table runs, an unchanged Errors can be told
  // apart from one rewritten with the same number.
  const std::string before = LastErrorDescription();

  // Both arguments are named objects so they outlive the array. `text` names a column for
  // Fields.Item and Collect, and `table` is the source for Database.OpenRecordset.
  const OwnedVariant text = OwnedVariant::Text("TextField");
  const OwnedBstr table("Table1");
  // Entries labelled "not offered" must still answer E_POINTER rather than some other failure.
  // CreateDatabase names a file that does not exist, and OpenDatabase names the file already open.
  // If either did its work before checking the pointer, a file would appear or a second database
  // would be listed, and the checks after the loop catch both.
  const Case cases[] = {
      {"DBEngine.Version", engine_->get_Version(nullptr)},
      {"DBEngine.Workspaces", engine_->get_Workspaces(nullptr)},
      {"DBEngine.Errors", engine_->get_Errors(nullptr)},
      {"DBEngine.Properties", engine_->get_Properties(nullptr)},
      {"DBEngine.LoginTimeout", engine_->get_LoginTimeout(nullptr)},
      {"DBEngine.ISAMStats, not offered", engine_->ISAMStats(0, omitted_.get(), nullptr)},
      {"DBEngine.CreateWorkspace",
       engine_->CreateWorkspace(OwnedBstr("W").get(), OwnedBstr("admin").get(), OwnedBstr("").get(), nullptr)},
      {"DBEngine.CreateDatabase",
       engine_->CreateDatabase(OwnedBstr(PathOf("New.mdb")).get(), OwnedBstr(dao::dbLangGeneral).get(),
                               omitted_.get(), nullptr)},
      {"DBEngine.OpenDatabase", engine_->OpenDatabase(OwnedBstr(PathOf("Members.mdb")).get(), omitted_.get(),
                                                      omitted_.get(), omitted_.get(), nullptr)},
      {"Workspace.Name", workspace->get_Name(nullptr)},
      {"Workspace.Databases", workspace->get_Databases(nullptr)},
      {"Workspace.Users, not offered", workspace->get_Users(nullptr)},
      {"Database.Name", db->get_Name(nullptr)},
      {"Database.Updatable", db->get_Updatable(nullptr)},
      {"Database.TableDefs", db->get_TableDefs(nullptr)},
      {"Database.Recordsets", db->get_Recordsets(nullptr)},
      {"Database.OpenRecordset", db->OpenRecordset(table.get(), omitted_.get(), omitted_.get(), nullptr)},
      {"Database.CreateTableDef",
       db->CreateTableDef(omitted_.get(), omitted_.get(), omitted_.get(), omitted_.get(), nullptr)},
      {"Database.ExecuteSQL, not offered", db->ExecuteSQL(OwnedBstr("x").get(), nullptr)},
      {"Database.QueryDefs", db->get_QueryDefs(nullptr)},
      {"Database.CreateQueryDef", db->CreateQueryDef(OwnedVariant::Text("Q").get(), omitted_.get(), nullptr)},
      {"Database.Relations, not offered", db->get_Relations(nullptr)},
      {"TableDef.Name", tdf->get_Name(nullptr)},
      {"TableDef.RecordCount", tdf->get_RecordCount(nullptr)},
      {"TableDef.DateCreated", tdf->get_DateCreated(nullptr)},
      {"TableDef.CreateField", tdf->CreateField(omitted_.get(), omitted_.get(), omitted_.get(), nullptr)},
      {"TableDef.OpenRecordset", tdf->OpenRecordset(omitted_.get(), omitted_.get(), nullptr)},
      {"Fields.Count", defFields->get_Count(nullptr)},
      {"Fields.Item", rsFields->get_Item(text.get(), nullptr)},
      {"Field.Name", defField->get_Name(nullptr)},
      {"Field.Type", rsField->get_Type(nullptr)},
      {"Field.DefaultValue", defField->get_DefaultValue(nullptr)},
      {"Field.Value of a definition", defField->get_Value(nullptr)},
      {"Field.Value", rsField->get_Value(nullptr)},
      {"Field.OriginalValue", rsField->get_OriginalValue(nullptr)},
      {"Field.FieldSize, not offered", rsField->FieldSize(nullptr)},
      {"Index.Fields", index->get_Fields(nullptr)},
      {"Index.Primary", index->get_Primary(nullptr)},
      {"Index.DistinctCount", index->get_DistinctCount(nullptr)},
      {"Recordset.EOF", rs->get_EOF(nullptr)},
      {"Recordset.Bookmark", rs->get_Bookmark(nullptr)},
      {"Recordset.RecordCount", rs->get_RecordCount(nullptr)},
      {"Recordset.AbsolutePosition", rs->get_AbsolutePosition(nullptr)},
      {"Recordset.Collect", rs->get_Collect(text.get(), nullptr)},
      {"Recordset.Fields", rs->get_Fields(nullptr)},
      {"Recordset.Parent", rs->get_Parent(nullptr)},
      {"Recordset.LastUpdated", rs->get_LastUpdated(nullptr)},
      {"Recordset.GetRows, not offered", rs->GetRows(omitted_.get(), nullptr)},
      {"Recordset.Clone, not offered", rs->Clone(nullptr)},
      {"Properties.Item", properties->get_Item(OwnedVariant::I2(0).get(), nullptr)},
      {"Property.Value", property->get_Value(nullptr)},
      {"Property.Type", property->get_Type(nullptr)},
      {"Error.Number", error->get_Number(nullptr)},
      {"Error.Description", error->get_Description(nullptr)},
  };
  // Every entry must be exactly E_POINTER. The label in the message shows which member answered
  // otherwise.
  for (const auto& c : cases) EXPECT_EQ(c.hr, E_POINTER) << c.what;
  // Errors still ends with the Execute failure, so no case recorded anything in it.
  EXPECT_EQ(LastErrorNumber(), 3129u);
  EXPECT_EQ(LastErrorDescription(), before);
  // Nothing was made or opened.
  EXPECT_FALSE(std::filesystem::exists(PathOf("New.mdb")));
  // One recordset is open, the one from OpenTable. The Database.OpenRecordset and
  // TableDef.OpenRecordset cases added none.
  ComPtr<dao::Recordsets> open;
  ASSERT_EQ(db->get_Recordsets(open.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(open->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<dao::Databases> databases;
  // `count` is reused. The workspace still lists only the one database, so neither CreateDatabase
  // nor OpenDatabase added an entry.
  ASSERT_EQ(workspace->get_Databases(databases.Out()), S_OK);
  ASSERT_EQ(databases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<dao::QueryDefs> queries;
  // The database's QueryDefs is still empty after the Database.CreateQueryDef case.
  ASSERT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
  ASSERT_EQ(queries->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0) << "CreateQueryDef stored nothing";
}

// The first half closes only the recordset and checks it, its Fields and one of its Field objects.
// The second half closes the database and checks it and a second recordset of the same database.
TEST_F(MembersTest, AClosedObjectAndWhatBelongsToItAnswer3420WithEmptyOutValues) {
  auto db = CreateDatabase("Closed.mdb");
  DefineTable1(db.get());
  auto rs = OpenTable(db.get(), "Table1");
  AddRow(rs.get(), "one");
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> field;
  // The field is taken before the close. Its checks below are about an object that belongs to a
  // closed one, not about getting a new one.
  ASSERT_EQ(fields->get_Item(OwnedVariant::I2(1).get(), field.Out()), S_OK);
  // `other` is opened before the closes and left open by the test. The database checks then show
  // that Database.Close closed it too.
  auto other = OpenTable(db.get(), "Table1");
  ASSERT_EQ(rs->Close(), S_OK);

  // Out-values hold something before each call, to show they are emptied.
  BSTR name = nullptr;
  // `value` starts as VT_EMPTY, which poison overwrites before each call that fills it.
  VARIANT value;
  VariantInit(&value);
  ComPtr<dao::Fields> outFields;
  ComPtr<dao::Field> outField;
  ComPtr<dao::Recordset> outRecordset;
  ComPtr<dao::Properties> outProperties;
  ComPtr<dao::TableDefs> outTables;
  // The scalar outs are given no sentinel, and their `emptied` entry is always true. For them only
  // the HRESULT is checked.
  VARIANT_BOOL flag = VARIANT_TRUE;
  LONG number = 0;
  SHORT small = 0;
  // Never freed: a member that left it would fail the check, not crash.
  static OLECHAR sentinel[] = u"x";
  // Poison writes VT_I4 7 into `value` and the static sentinel into `name`. After a call, VT_EMPTY
  // or nullptr can then only have come from the member. It runs through the comma operator, so it
  // happens just before the call it precedes.
  const auto poison = [&] {
    value.vt = VT_I4;
    value.lVal = 7;
    name = sentinel;
  };
  const OwnedVariant text = OwnedVariant::Text("TextField");
  // Checked adds `emptied`, worked out from the out-value right after the call, within the same
  // braced initializer.
  struct Checked {
    const char* what;
    HRESULT hr;
    bool emptied;
  };
  // Elements of a braced list are evaluated left to right, and so are the members of each Checked.
  // So poison runs, then the call, then the `emptied` test reads what that call left. A second
  // Recordset.Close is also expected to answer errObjectInvalid.
  const auto closedRecordset = {
      Checked{"Recordset.EOF", rs->get_EOF(&flag), true},
      Checked{"Recordset.Name", (poison(), rs->get_Name(&name)), name == nullptr},
      Checked{"Recordset.RecordCount", rs->get_RecordCount(&number), true},
      Checked{"Recordset.EditMode", rs->get_EditMode(&small), true},
      Checked{"Recordset.Fields", rs->get_Fields(outFields.Out()), !outFields},
      Checked{"Recordset.Properties", rs->get_Properties(outProperties.Out()), !outProperties},
      Checked{"Recordset.Collect", (poison(), rs->get_Collect(text.get(), &value)), value.vt == VT_EMPTY},
      Checked{"Recordset.Collect =", rs->put_Collect(text.get(), text.get()), true},
      Checked{"Recordset.Index =", rs->put_Index(OwnedBstr("").get()), true},
      Checked{"Recordset.AddNew", rs->AddNew(), true},
      Checked{"Recordset.MoveNext", rs->MoveNext(), true},
      Checked{"Recordset.Close", rs->Close(), true},
      Checked{"its Fields.Count", fields->get_Count(&small), true},
      Checked{"its Fields.Item", fields->get_Item(text.get(), outField.Out()), !outField},
      Checked{"its Field.Name", (poison(), field->get_Name(&name)), name == nullptr},
      Checked{"its Field.Size", field->get_Size(&number), true},
      Checked{"its Field.Value", (poison(), field->get_Value(&value)), value.vt == VT_EMPTY},
      Checked{"its Field.Value =", field->put_Value(text.get()), true},
      Checked{"its Field.Properties", field->get_Properties(outProperties.Out()), !outProperties},
      Checked{"its Field.DataUpdatable", field->get_DataUpdatable(&flag), true},
  };
  // Every member, including setters, AddNew, MoveNext and the repeated Close, must give
  // errObjectInvalid.
  for (const auto& c : closedRecordset) {
    EXPECT_EQ(Dao(c.hr), dao::errObjectInvalid) << c.what;
    EXPECT_TRUE(c.emptied) << c.what;
  }

  // The recordset `other` is still open when the database closes, and it is checked in the list
  // below.
  ASSERT_EQ(db->Close(), S_OK);
  const OwnedBstr table("Table1");
  // The same pattern as for the recordset: database getters, a setter, the collections,
  // OpenRecordset with its out emptied, BeginTrans, and a second Close. The last two entries show
  // that the database's close reached `other`.
  const auto closedDatabase = {
      Checked{"Database.Name", (poison(), db->get_Name(&name)), name == nullptr},
      Checked{"Database.Updatable", db->get_Updatable(&flag), true},
      Checked{"Database.QueryTimeout =", db->put_QueryTimeout(5), true},
      Checked{"Database.TableDefs", db->get_TableDefs(outTables.Out()), !outTables},
      Checked{"Database.Properties", db->get_Properties(outProperties.Out()), !outProperties},
      Checked{"Database.OpenRecordset", db->OpenRecordset(table.get(), omitted_.get(), omitted_.get(), outRecordset.Out()),
              !outRecordset},
      Checked{"Database.BeginTrans", db->BeginTrans(), true},
      Checked{"Database.Close", db->Close(), true},
      // Closing the database closed its other recordset.
      Checked{"its Recordset.BOF", other->get_BOF(&flag), true},
      Checked{"its Recordset.MoveFirst", other->MoveFirst(), true},
  };
  for (const auto& c : closedDatabase) {
    EXPECT_EQ(Dao(c.hr), dao::errObjectInvalid) << c.what;
    EXPECT_TRUE(c.emptied) << c.what;
  }
  // And once the recordset is gone its field and Fields still answer so.
  rs.Reset();
  // Reset drops the test's reference to the closed recordset. The Field and Fields taken from it
  // are still held and must keep answering errObjectInvalid, not fail in some other way.
  EXPECT_EQ(Dao(field->get_Name(&name)), dao::errObjectInvalid);
  EXPECT_EQ(Dao(fields->get_Count(&small)), dao::errObjectInvalid);
}

}  // namespace
}  // namespace enginetest
