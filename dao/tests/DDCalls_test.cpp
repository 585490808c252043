// What each wrapper member sends to DAO: one table over every member, each
// row one call on fresh wrappers and the whole transcript that it leaves;
// and the same call on wrappers without a handle, which must raise the
// message of the class that is asked first and send nothing.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dao/tests/FakeWrappers.h"
#include "platform/ole/SafeArray.h"

namespace ddtest {
namespace {

// One wrapper of every class, over fakes numbered #1 in this order, or all
// without a handle.
struct Wrappers {
  // Every wrapper is made without a handle. The second test uses this form: any member called on
  // it must raise before anything reaches the transcript.
  Wrappers()
      : Engine(Unwrapped<TDDdbEngine>()),
        Workspace(Unwrapped<TDDWorkspace>()),
        Database(Unwrapped<TDDDatabase>()),
        TableDef(Unwrapped<TDDTableDef>()),
        Field(Unwrapped<TDDField>()),
        Index(Unwrapped<TDDIndex>()),
        Recordset(Unwrapped<TDDRecordset>()),
        QueryDef(Unwrapped<TDDQueryDef>()),
        Relation(Unwrapped<TDDRelation>()),
        User(Unwrapped<TDDUser>()),
        Group(Unwrapped<TDDGroup>()),
        Fields(Unwrapped<TDDFields>()) {}
  // Members are built in declaration order, which matches this list. Each Adopt takes a fresh fake
  // from World, and each kind is numbered on its own. So every wrapper here is #1 of its kind, and
  // objects that a call creates become #2 of that kind.
  explicit Wrappers(FakeWorld& World)
      : Engine(Adopt<TDDdbEngine>(World)),
        Workspace(Adopt<TDDWorkspace>(World)),
        Database(Adopt<TDDDatabase>(World)),
        TableDef(Adopt<TDDTableDef>(World)),
        Field(Adopt<TDDField>(World)),
        Index(Adopt<TDDIndex>(World)),
        Recordset(Adopt<TDDRecordset>(World)),
        QueryDef(Adopt<TDDQueryDef>(World)),
        Relation(Adopt<TDDRelation>(World)),
        User(Adopt<TDDUser>(World)),
        Group(Adopt<TDDGroup>(World)),
        Fields(Adopt<TDDFields>(World)) {}

  // The wrappers live until the Wrappers object dies at the end of the test body. Only the results
  // that a row hands to Drop are freed earlier.
  std::unique_ptr<TDDdbEngine> Engine;
  std::unique_ptr<TDDWorkspace> Workspace;
  std::unique_ptr<TDDDatabase> Database;
  std::unique_ptr<TDDTableDef> TableDef;
  std::unique_ptr<TDDField> Field;
  std::unique_ptr<TDDIndex> Index;
  std::unique_ptr<TDDRecordset> Recordset;
  std::unique_ptr<TDDQueryDef> QueryDef;
  std::unique_ptr<TDDRelation> Relation;
  std::unique_ptr<TDDUser> User;
  std::unique_ptr<TDDGroup> Group;
  std::unique_ptr<TDDFields> Fields;
};

// A row of the table. Name becomes the gtest suffix, so it must be unique and use only letters and
// digits.
struct CallCase {
  const char* Name;
  // Calls exactly one wrapper member on the given Wrappers.
  std::function<void(Wrappers&)> Call;
  // The whole text World must hold afterwards. It has one entry per DAO call, written as
  // Kind#n.Method(arguments), with " -> result" when the call hands something back.
  const char* Transcript;
  // Raised when no wrapper has a handle.
  const char* Message;
};

// A member's result is freed at once: the transcript shows what was made.
template <class T>
void Drop(T&&) {}

// The text of EInvalidInterface for a class without a usable interface.
const char* Message(std::string_view Kind) {
  // Built once on first use. The keys view string literals, so they stay valid for the whole
  // program.
  static const std::map<std::string_view, const char*> Texts = {
      {"Engine", "Invalid Dao Engine Interface."},     {"Workspace", "Invalid Dao Workspace Interface."},
      {"Database", "Invalid Dao Database Interface."}, {"TableDef", "Invalid Dao TableDef Interface."},
      {"Field", "Invalid Dao Field Interface."},       {"Fields", "Invalid Dao Fields Interface."},
      {"Index", "Invalid Dao Index Interface."},       {"Recordset", "Invalid Dao Recordset Interface."},
      {"QueryDef", "Invalid Dao QueryDef Interface."}, {"Relation", "Invalid Dao Relation Interface."},
      {"User", "Invalid Dao User Interface."},         {"Group", "Invalid Dao Group Interface."},
  };
  // at throws on an unknown kind. A misspelled kind therefore fails loudly instead of yielding a
  // null message.
  return Texts.at(Kind);
}

// Both CreateDatabase rows send this string. It must appear verbatim in their transcripts, so it
// is kept in one place.
const std::string Locale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Called once, when the suite is instantiated. Message usually names the wrapper being called.
// RecordsetRequery expects the QueryDef message and CollectionAppend the Field message, because
// the argument's interface is checked before the receiver's.
std::vector<CallCase> Cases() {
  // The rows pin each member's argument form. A bool becomes VT_I4 1 for Idle, I2 -1 for
  // RegisterDatabase and VT_BOOL -1 for OpenDatabase. BSTR and VT_BSTR are distinct forms in a
  // transcript. A row that changes one member's encoding fails only that row. With no
  // World.Returns set, the fakes answer VT_EMPTY or 0, as FieldGetChunk and FieldFieldSize show.
  // Property#1 and Properties#1 are #1 because no fake of those kinds was adopted beforehand.
  return {
      // The engine.
      {"EngineIdleFreeLocks", [](Wrappers& W) { W.Engine->Idle(true); }, R"(DBEngine#1.Idle(VT_I4 1))", Message("Engine")},
      {"EngineIdle", [](Wrappers& W) { W.Engine->Idle(false); }, R"(DBEngine#1.Idle(VT_I4 0))", Message("Engine")},
      {"EngineCompactDatabase", [](Wrappers& W) { W.Engine->CompactDatabase("a.mdb", "b.mdb", "", 64, ";pwd=x"); },
       R"(DBEngine#1.CompactDatabase(BSTR "a.mdb", BSTR "b.mdb", VT_BSTR "", VT_I4 64, VT_BSTR ";pwd=x"))", Message("Engine")},
      {"EngineRepairDatabase", [](Wrappers& W) { W.Engine->RepairDatabase("a.mdb"); },
       R"(DBEngine#1.RepairDatabase(BSTR "a.mdb"))", Message("Engine")},
      {"EngineRegisterDatabaseSilent", [](Wrappers& W) { W.Engine->RegisterDatabase("dsn", "drv", true, ""); },
       R"(DBEngine#1.RegisterDatabase(BSTR "dsn", BSTR "drv", I2 -1, BSTR ""))", Message("Engine")},
      {"EngineRegisterDatabase", [](Wrappers& W) { W.Engine->RegisterDatabase("dsn", "drv", false, "a=b"); },
       R"(DBEngine#1.RegisterDatabase(BSTR "dsn", BSTR "drv", I2 0, BSTR "a=b"))", Message("Engine")},
      {"EngineCreateWorkspace", [](Wrappers& W) { Drop(W.Engine->CreateWorkspace("ws", "admin", "")); },
       R"(DBEngine#1.CreateWorkspace(BSTR "ws", BSTR "admin", BSTR "") -> Workspace#2)", Message("Engine")},
      {"EngineOpenDatabaseExclusive", [](Wrappers& W) { Drop(W.Engine->OpenDatabase("a.mdb", true, false, "")); },
       R"(DBEngine#1.OpenDatabase(BSTR "a.mdb", VT_BOOL -1, VT_BOOL 0, VT_BSTR "") -> Database#2)", Message("Engine")},
      {"EngineOpenDatabase", [](Wrappers& W) { Drop(W.Engine->OpenDatabase("a.mdb", false, false, ";c")); },
       R"(DBEngine#1.OpenDatabase(BSTR "a.mdb", VT_BOOL 0, VT_BOOL 0, VT_BSTR ";c") -> Database#2)", Message("Engine")},
      {"EngineCreateDatabase", [](Wrappers& W) { Drop(W.Engine->CreateDatabase("a.mdb", Locale, 32)); },
       R"(DBEngine#1.CreateDatabase(BSTR "a.mdb", BSTR ";LANGID=0x0409;CP=1252;COUNTRY=0", VT_I4 32) -> Database#2)", Message("Engine")},
      {"EngineBeginTrans", [](Wrappers& W) { W.Engine->BeginTrans(); }, R"(DBEngine#1.BeginTrans())", Message("Engine")},
      {"EngineCommitTrans", [](Wrappers& W) { W.Engine->CommitTrans(); }, R"(DBEngine#1.CommitTrans())", Message("Engine")},
      {"EngineRollback", [](Wrappers& W) { W.Engine->Rollback(); }, R"(DBEngine#1.Rollback())", Message("Engine")},
      // The workspace.
      {"WorkspaceBeginTrans", [](Wrappers& W) { W.Workspace->BeginTrans(); }, R"(Workspace#1.BeginTrans())", Message("Workspace")},
      {"WorkspaceCommitTrans", [](Wrappers& W) { W.Workspace->CommitTrans(); }, R"(Workspace#1.CommitTrans())", Message("Workspace")},
      {"WorkspaceClose", [](Wrappers& W) { W.Workspace->Close(); }, R"(Workspace#1.Close())", Message("Workspace")},
      {"WorkspaceRollback", [](Wrappers& W) { W.Workspace->Rollback(); }, R"(Workspace#1.Rollback())", Message("Workspace")},
      {"WorkspaceOpenDatabase", [](Wrappers& W) { Drop(W.Workspace->OpenDatabase("a.mdb", false, true, "")); },
       R"(Workspace#1.OpenDatabase(BSTR "a.mdb", VT_BOOL 0, VT_BOOL -1, VT_BSTR "") -> Database#2)", Message("Workspace")},
      {"WorkspaceCreateDatabase", [](Wrappers& W) { Drop(W.Workspace->CreateDatabase("Tempix.MDB", Locale, 32)); },
       R"(Workspace#1.CreateDatabase(BSTR "Tempix.MDB", BSTR ";LANGID=0x0409;CP=1252;COUNTRY=0", VT_I4 32) -> Database#2)", Message("Workspace")},
      {"WorkspaceCreateUser", [](Wrappers& W) { Drop(W.Workspace->CreateUser("ann", "pid1", "")); },
       R"(Workspace#1.CreateUser(VT_BSTR "ann", VT_BSTR "pid1", VT_BSTR "") -> User#2)", Message("Workspace")},
      {"WorkspaceCreateGroup", [](Wrappers& W) { Drop(W.Workspace->CreateGroup("staff", "pid2")); },
       R"(Workspace#1.CreateGroup(VT_BSTR "staff", VT_BSTR "pid2") -> Group#2)", Message("Workspace")},
      // The database.
      {"DatabaseClose", [](Wrappers& W) { W.Database->Close(); }, R"(Database#1.Close())", Message("Database")},
      {"DatabaseExecute", [](Wrappers& W) { W.Database->Execute("DELETE FROM Table1", 0); },
       R"(Database#1.Execute(BSTR "DELETE FROM Table1", VT_I4 0))", Message("Database")},
      {"DatabaseOpenRecordset", [](Wrappers& W) { Drop(W.Database->OpenRecordset("Table1", 1, 0)); },
       R"(Database#1.OpenRecordset(BSTR "Table1", VT_I4 1, VT_I4 0) -> Recordset#2)", Message("Database")},
      {"DatabaseCreatePropertyText", [](Wrappers& W) { Drop(W.Database->CreateProperty("P", 10, Variant("v"), true)); },
       R"(Database#1.CreateProperty(VT_BSTR "P", VT_I4 10, VT_BSTR "v", VT_BOOL -1) -> Property#1)", Message("Database")},
      {"DatabaseCreatePropertyInteger", [](Wrappers& W) { Drop(W.Database->CreateProperty("P", 4, Variant(7), false)); },
       R"(Database#1.CreateProperty(VT_BSTR "P", VT_I4 4, VT_I4 7, VT_BOOL 0) -> Property#1)", Message("Database")},
      {"DatabaseCreateRelation", [](Wrappers& W) { Drop(W.Database->CreateRelation("R", "T1", "T2", 2)); },
       R"(Database#1.CreateRelation(VT_BSTR "R", VT_BSTR "T1", VT_BSTR "T2", VT_I4 2) -> Relation#2)", Message("Database")},
      {"DatabaseCreateTableDef", [](Wrappers& W) { Drop(W.Database->CreateTableDef("Table1", 0, "", "")); },
       R"(Database#1.CreateTableDef(VT_BSTR "Table1", VT_I4 0, VT_BSTR "", VT_BSTR "") -> TableDef#2)", Message("Database")},
      {"DatabaseCreateQueryDef", [](Wrappers& W) { Drop(W.Database->CreateQueryDef("Q", "SELECT 1")); },
       R"(Database#1.CreateQueryDef(VT_BSTR "Q", VT_BSTR "SELECT 1") -> QueryDef#2)", Message("Database")},
      {"DatabaseSynchronize", [](Wrappers& W) { W.Database->Synchronize("b.mdb", 3); },
       R"(Database#1.Synchronize(BSTR "b.mdb", VT_I4 3))", Message("Database")},
      {"DatabaseMakeReplica", [](Wrappers& W) { W.Database->MakeReplica("b.mdb", "copy", 0); },
       R"(Database#1.MakeReplica(BSTR "b.mdb", BSTR "copy", VT_I4 0))", Message("Database")},
      {"DatabaseNewPassword", [](Wrappers& W) { W.Database->NewPassword("", "new"); },
       R"(Database#1.NewPassword(BSTR "", BSTR "new"))", Message("Database")},
      // The table definition, field and index.
      {"TableDefOpenRecordset", [](Wrappers& W) { Drop(W.TableDef->OpenRecordset(1, 0)); },
       R"(TableDef#1.OpenRecordset(VT_I4 1, VT_I4 0) -> Recordset#2)", Message("TableDef")},
      {"TableDefRefreshLink", [](Wrappers& W) { W.TableDef->RefreshLink(); }, R"(TableDef#1.RefreshLink())", Message("TableDef")},
      {"TableDefCreateField", [](Wrappers& W) { Drop(W.TableDef->CreateField("TextField", 10, 30)); },
       R"(TableDef#1.CreateField(VT_BSTR "TextField", VT_I4 10, VT_I4 30) -> Field#2)", Message("TableDef")},
      {"TableDefCreateIndex", [](Wrappers& W) { Drop(W.TableDef->CreateIndex("PrimaryKey")); },
       R"(TableDef#1.CreateIndex(VT_BSTR "PrimaryKey") -> Index#2)", Message("TableDef")},
      {"TableDefCreateProperty", [](Wrappers& W) { Drop(W.TableDef->CreateProperty("P", 4, Variant(1), true)); },
       R"(TableDef#1.CreateProperty(VT_BSTR "P", VT_I4 4, VT_I4 1, VT_BOOL -1) -> Property#1)", Message("TableDef")},
      {"FieldSetValueText", [](Wrappers& W) { W.Field->SetValue(Variant("Entry #1")); },
       R"(Field#1.put_Value(VT_BSTR "Entry #1"))", Message("Field")},
      {"FieldSetValueInteger", [](Wrappers& W) { W.Field->SetValue(Variant(5)); }, R"(Field#1.put_Value(VT_I4 5))", Message("Field")},
      {"FieldSetAttributes", [](Wrappers& W) { W.Field->SetAttributes(16); }, R"(Field#1.put_Attributes(I4 16))", Message("Field")},
      {"FieldAppendChunk", [](Wrappers& W) { W.Field->AppendChunk(Variant("abc")); },
       R"(Field#1.AppendChunk(VT_BSTR "abc"))", Message("Field")},
      {"FieldGetChunk", [](Wrappers& W) { Drop(W.Field->GetChunk(2, 10)); },
       R"(Field#1.GetChunk(I4 2, I4 10) -> VT_EMPTY)", Message("Field")},
      {"FieldFieldSize", [](Wrappers& W) { Drop(W.Field->FieldSize()); }, R"(Field#1.FieldSize() -> I4 0)", Message("Field")},
      {"FieldCreateProperty", [](Wrappers& W) { Drop(W.Field->CreateProperty("Caption", 10, Variant(""), false)); },
       R"(Field#1.CreateProperty(VT_BSTR "Caption", VT_I4 10, VT_BSTR "", VT_BOOL 0) -> Property#1)", Message("Field")},
      {"IndexCreateField", [](Wrappers& W) { Drop(W.Index->CreateField("IntField", 4, 4)); },
       R"(Index#1.CreateField(VT_BSTR "IntField", VT_I4 4, VT_I4 4) -> Field#2)", Message("Index")},
      {"IndexCreateProperty", [](Wrappers& W) { Drop(W.Index->CreateProperty("P", 4, Variant(3), false)); },
       R"(Index#1.CreateProperty(VT_BSTR "P", VT_I4 4, VT_I4 3, VT_BOOL 0) -> Property#1)", Message("Index")},
      // The recordset.
      {"RecordsetBOF", [](Wrappers& W) { Drop(W.Recordset->BOF()); }, R"(Recordset#1.get_BOF() -> I2 0)", Message("Recordset")},
      {"RecordsetEOF", [](Wrappers& W) { Drop(W.Recordset->EOF()); }, R"(Recordset#1.get_EOF() -> I2 0)", Message("Recordset")},
      {"RecordsetCancelUpdate", [](Wrappers& W) { W.Recordset->CancelUpdate(); }, R"(Recordset#1.CancelUpdate())", Message("Recordset")},
      {"RecordsetAddNew", [](Wrappers& W) { W.Recordset->AddNew(); }, R"(Recordset#1.AddNew())", Message("Recordset")},
      {"RecordsetClose", [](Wrappers& W) { W.Recordset->Close(); }, R"(Recordset#1.Close())", Message("Recordset")},
      {"RecordsetOpenRecordset", [](Wrappers& W) { Drop(W.Recordset->OpenRecordset(2, 8)); },
       R"(Recordset#1.OpenRecordset(VT_I4 2, VT_I4 8) -> Recordset#2)", Message("Recordset")},
      {"RecordsetDelete", [](Wrappers& W) { W.Recordset->Delete(); }, R"(Recordset#1.Delete())", Message("Recordset")},
      {"RecordsetEdit", [](Wrappers& W) { W.Recordset->Edit(); }, R"(Recordset#1.Edit())", Message("Recordset")},
      {"RecordsetFindFirst", [](Wrappers& W) { W.Recordset->FindFirst("IntField = 1"); },
       R"(Recordset#1.FindFirst(BSTR "IntField = 1"))", Message("Recordset")},
      {"RecordsetFindLast", [](Wrappers& W) { W.Recordset->FindLast("a"); }, R"(Recordset#1.FindLast(BSTR "a"))", Message("Recordset")},
      {"RecordsetFindNext", [](Wrappers& W) { W.Recordset->FindNext(""); }, R"(Recordset#1.FindNext(BSTR ""))", Message("Recordset")},
      {"RecordsetFindPrevious", [](Wrappers& W) { W.Recordset->FindPrevious("b"); },
       R"(Recordset#1.FindPrevious(BSTR "b"))", Message("Recordset")},
      {"RecordsetMoveFirst", [](Wrappers& W) { W.Recordset->MoveFirst(); }, R"(Recordset#1.MoveFirst())", Message("Recordset")},
      {"RecordsetMoveLast", [](Wrappers& W) { W.Recordset->MoveLast(); }, R"(Recordset#1.MoveLast())", Message("Recordset")},
      {"RecordsetMoveNext", [](Wrappers& W) { W.Recordset->MoveNext(); }, R"(Recordset#1.MoveNext())", Message("Recordset")},
      {"RecordsetMovePrevious", [](Wrappers& W) { W.Recordset->MovePrevious(); }, R"(Recordset#1.MovePrevious())", Message("Recordset")},
      {"RecordsetUpdate", [](Wrappers& W) { W.Recordset->Update(); }, R"(Recordset#1.Update())", Message("Recordset")},
      {"RecordsetClone", [](Wrappers& W) { Drop(W.Recordset->Clone()); }, R"(Recordset#1.Clone() -> Recordset#2)", Message("Recordset")},
      {"RecordsetRequeryNone", [](Wrappers& W) { W.Recordset->Requery(); }, R"(Recordset#1.Requery(VT_EMPTY))", Message("Recordset")},
      {"RecordsetRequery", [](Wrappers& W) { W.Recordset->Requery(W.QueryDef.get()); },
       R"(Recordset#1.Requery(VT_UNKNOWN QueryDef#1))", Message("QueryDef")},
      {"RecordsetMoveTo", [](Wrappers& W) { W.Recordset->MoveTo(5); },
       R"(Recordset#1.Move(I4 5, VT_ERROR 0x80020004))", Message("Recordset")},
      {"RecordsetMoveWithoutBookmark", [](Wrappers& W) { W.Recordset->Move(5, nullptr); },
       R"(Recordset#1.Move(I4 5, VT_ERROR 0x80020004))", Message("Recordset")},
      {"RecordsetCopyQueryDef", [](Wrappers& W) { Drop(W.Recordset->CopyQueryDef()); },
       R"(Recordset#1.CopyQueryDef() -> QueryDef#2)", Message("Recordset")},
      {"RecordsetGetRows", [](Wrappers& W) { Drop(W.Recordset->GetRows(10)); },
       R"(Recordset#1.GetRows(VT_I4 10) -> VT_EMPTY)", Message("Recordset")},
      // Query definition, relation, user and group.
      {"QueryDefOpenRecordset", [](Wrappers& W) { Drop(W.QueryDef->OpenRecordset(1, 0)); },
       R"(QueryDef#1.OpenRecordset(VT_I4 1, VT_I4 0) -> Recordset#2)", Message("QueryDef")},
      {"QueryDefExecute", [](Wrappers& W) { W.QueryDef->Execute(128); }, R"(QueryDef#1.Execute(VT_I4 128))", Message("QueryDef")},
      {"RelationCreateField", [](Wrappers& W) { Drop(W.Relation->CreateField("IntField", 4, 4)); },
       R"(Relation#1.CreateField(VT_BSTR "IntField", VT_I4 4, VT_I4 4) -> Field#2)", Message("Relation")},
      {"UserNewPassword", [](Wrappers& W) { W.User->NewPassword("old", "new"); },
       R"(User#1.NewPassword(BSTR "old", BSTR "new"))", Message("User")},
      {"UserCreateGroup", [](Wrappers& W) { Drop(W.User->CreateGroup("staff", "")); },
       R"(User#1.CreateGroup(VT_BSTR "staff", VT_BSTR "") -> Group#2)", Message("User")},
      {"GroupCreateUser", [](Wrappers& W) { Drop(W.Group->CreateUser("ann", "pid", "pw")); },
       R"(Group#1.CreateUser(VT_BSTR "ann", VT_BSTR "pid", VT_BSTR "pw") -> User#2)", Message("Group")},
      // The collections and the Properties getter.
      {"CollectionRefresh", [](Wrappers& W) { W.Fields->Refresh(); }, R"(Fields#1.Refresh())", Message("Fields")},
      {"CollectionAppend", [](Wrappers& W) { W.Fields->Append(*W.Field); }, R"(Fields#1.Append(Field#1))", Message("Field")},
      {"CollectionDelete", [](Wrappers& W) { W.Fields->Delete("TextField"); },
       R"(Fields#1.Delete(BSTR "TextField"))", Message("Fields")},
      {"ItemByPosition", [](Wrappers& W) { Drop(W.Fields->Item(Variant(0))); },
       R"(Fields#1.get_Item(VT_I4 0) -> Field#2)", Message("Fields")},
      {"ItemByName", [](Wrappers& W) { Drop(W.Fields->Item(Variant("TextField"))); },
       R"(Fields#1.get_Item(VT_BSTR "TextField") -> Field#2)", Message("Fields")},
      {"GetProperties", [](Wrappers& W) { W.Recordset->GetProperties(); },
       R"(Recordset#1.get_Properties() -> Properties#1)", Message("Recordset")},
  };
}

// WrapperTest supplies World, which both tests read. The parameter is one CallCase row.
class Calls : public WrapperTest, public ::testing::WithParamInterface<CallCase> {};

// Fresh wrappers on every row keep the numbering at #1. The whole transcript is compared, so any
// extra or reordered DAO call fails the row.
TEST_P(Calls, SendsExactlyItsArguments) {
  Wrappers W(World);
  // MoveTo and Move(5, nullptr) both expect VT_ERROR 0x80020004 as the second argument, the value
  // Move receives when no bookmark is given.
  GetParam().Call(W);
  EXPECT_EQ(World.TakeTranscript(), GetParam().Transcript);
}

// Here no wrapper has a handle, but World still records. An empty transcript proves the handle
// check comes before any argument is converted or sent.
TEST_P(Calls, WithoutAHandleRaisesTheClassMessageAndSendsNothing) {
  Wrappers W;
  // For rows that take a wrapper argument, such as Append(*W.Field), both receiver and argument
  // are unwrapped, so the row's Message decides which check runs first.
  ExpectRaises<EInvalidInterface>([&] { GetParam().Call(W); }, GetParam().Message);
  EXPECT_EQ(World.TakeTranscript(), "");
}

// ValuesIn runs Cases() during registration. The lambda turns each Name into the test's suffix,
// for example EveryMember/Calls.SendsExactlyItsArguments/EngineIdle.
INSTANTIATE_TEST_SUITE_P(EveryMember, Calls, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CallCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace ddtest
