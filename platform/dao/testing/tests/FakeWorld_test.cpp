/*
 * Checks the recording fake of the DAO object model. Each call through its objects should write
 * one transcript line: the object named by kind and creation number, the arguments by type and
 * value, and the result. Reference counts of children, created objects and collection members
 * should follow the expected ownership. Failures, null results and scripted getter values can be
 * injected, and AddRef and Release are recorded only while that is turned on. Several tests end by
 * releasing every reference they took and checking that nothing is left alive.
 */
#include "platform/dao/testing/FakeWorld.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dao/DaoErrors.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/Variant.h"

namespace {

using dao::testing::FakeValue;
using dao::testing::FakeWorld;

// A VT_I4 variant that owns nothing, so it is never cleared after use.
VARIANT I4(LONG Value) {
  VARIANT V{};
  V.vt = VT_I4;
  V.lVal = Value;
  return V;
}

// The variant COM passes for an omitted optional argument; the transcript writes its scode in hex.
VARIANT Omitted() {
  VARIANT V{};
  V.vt = VT_ERROR;
  V.scode = DISP_E_PARAMNOTFOUND;
  return V;
}

TEST(FakeWorld, WritesOneCanonicalLinePerCall) {
  FakeWorld World;
  dao::DBEngine* Engine = World.NewEngine();
  dao::Workspaces* Workspaces = nullptr;
  dao::Workspace* Workspace = nullptr;
  dao::Database* Database = nullptr;
  dao::TableDef* Table = nullptr;
  // Null is a default-constructed OwnedBstr; the transcript prints its BSTR as BSTR(null), while
  // Empty prints as an empty quoted string.
  const OwnedBstr Name("Tempix.MDB"), Empty(""), Null, TableName("Table1");
  // NameArg only borrows TableName's BSTR, so it is not cleared; TableName outlives it.
  VARIANT NameArg{};
  NameArg.vt = VT_BSTR;
  NameArg.bstrVal = TableName.get();

  // Each object is numbered within its kind in creation order, and a call that hands back an
  // object ends its line with "-> Kind#n".
  ASSERT_EQ(Engine->get_Workspaces(&Workspaces), S_OK);
  ASSERT_EQ(Workspaces->get_Item(I4(0), &Workspace), S_OK);
  ASSERT_EQ(Workspace->CreateDatabase(Name.get(), Empty.get(), I4(32), &Database), S_OK);
  ASSERT_EQ(Database->CreateTableDef(NameArg, Omitted(), Omitted(), Omitted(), &Table), S_OK);
  ASSERT_EQ(Database->put_DesignMasterID(Null.get()), S_OK);
  ASSERT_EQ(Table->put_Attributes(16), S_OK);

  // Plain BSTR parameters are written as "BSTR", VARIANT ones by their tag and LONG ones as "I4".
  // A call that hands nothing back, such as put_Attributes, has no arrow.
  EXPECT_EQ(World.Transcript(),
            "DBEngine#1.get_Workspaces() -> Workspaces#1\n"
            "Workspaces#1.get_Item(VT_I4 0) -> Workspace#1\n"
            "Workspace#1.CreateDatabase(BSTR \"Tempix.MDB\", BSTR \"\", VT_I4 32) -> Database#1\n"
            "Database#1.CreateTableDef(VT_BSTR \"Table1\", VT_ERROR 0x80020004, VT_ERROR 0x80020004, "
            "VT_ERROR 0x80020004) -> TableDef#1\n"
            "Database#1.put_DesignMasterID(BSTR(null))\n"
            "TableDef#1.put_Attributes(I4 16)");

  // Each pointer handed out carries one reference for the caller, so one Release apiece must leave
  // no object alive.
  for (IUnknown* Object : {static_cast<IUnknown*>(Table), static_cast<IUnknown*>(Database),
                           static_cast<IUnknown*>(Workspace), static_cast<IUnknown*>(Workspaces),
                           static_cast<IUnknown*>(Engine)})
    Object->Release();
  EXPECT_EQ(World.LiveObjects(), 0u);
}

TEST(FakeWorld, WritesEachVariantByItsTagAndValue) {
  FakeWorld World;
  dao::Field* Field = World.New<dao::Field>();
  // The test owns this byte array and destroys it at the end; the variant in Array only borrows
  // it.
  SAFEARRAY* Bookmark = FakeValue(1).AsBytes();
  const OwnedBstr Word("TextField");
  auto Make = [](VARTYPE Type) {
    VARIANT V{};
    V.vt = Type;
    return V;
  };
  struct Case {
    VARIANT Value;
    const char* Expected;
  };
  VARIANT Bool = Make(VT_BOOL), Short = Make(VT_I2), Real = Make(VT_R8), Str = Make(VT_BSTR), NullStr = Make(VT_BSTR),
          Unknown = Make(VT_UNKNOWN), Array = Make(VT_ARRAY | VT_UI1), Cy = Make(VT_CY);
  Bool.boolVal = VARIANT_TRUE;
  Short.iVal = -2;
  Real.dblVal = 1.5;
  Str.bstrVal = Word.get();
  NullStr.bstrVal = nullptr;
  // Borrowed without AddRef; the transcript names the object the pointer refers to.
  Unknown.punkVal = Field;
  Array.parray = Bookmark;
  Cy.cyVal.int64 = 12500;
  // A tag that has no name, such as 0x100, is written as VT_ followed by four hex digits.
  const Case Cases[] = {
      {Make(VT_EMPTY), "VT_EMPTY"},
      {Make(VT_NULL), "VT_NULL"},
      {I4(30), "VT_I4 30"},
      {Short, "VT_I2 -2"},
      {Real, "VT_R8 1.5"},
      {Bool, "VT_BOOL -1"},
      {Omitted(), "VT_ERROR 0x80020004"},
      {Str, "VT_BSTR \"TextField\""},
      {NullStr, "VT_BSTR(null)"},
      {Unknown, "VT_UNKNOWN Field#1"},
      {Array, "VT_ARRAY|VT_UI1 0x01000000"},
      {Cy, "VT_CY 12500"},
      {Make(0x100), "VT_0x0100"},
  };
  for (const Case& C : Cases) {
    // Clearing before each call leaves exactly one line to compare.
    World.ClearTranscript();
    Field->put_Value(C.Value);
    EXPECT_EQ(World.Transcript(), std::string("Field#1.put_Value(") + C.Expected + ")");
  }
  SafeArrayDestroy(Bookmark);
  Field->Release();
}

TEST(FakeWorld, CountsReferencesOfChildrenCreatedObjectsAndMembers) {
  FakeWorld World;
  dao::TableDef* Table = World.New<dao::TableDef>();
  dao::Fields* First = nullptr;
  dao::Fields* Second = nullptr;
  dao::Field* Field = nullptr;
  // Both calls return the one child the table also holds, and each call adds the caller's
  // reference, so the count becomes three.
  Table->get_Fields(&First);
  Table->get_Fields(&Second);
  EXPECT_EQ(First, Second) << "a getter hands out the same child";
  EXPECT_EQ(World.RefCount(First), 3u) << "the parent's and two callers'";

  Table->CreateField(I4(1), I4(2), I4(3), &Field);
  EXPECT_EQ(World.RefCount(Field), 1u) << "a created object carries the caller's reference only";
  // Append takes its own reference to the member, and get_Count then counts it.
  First->Append(Field);
  EXPECT_EQ(World.RefCount(Field), 2u) << "the collection keeps its member";
  SHORT Count = 0;
  First->get_Count(&Count);
  EXPECT_EQ(Count, 1);

  // The caller's references go first. The field lives on through the collection and the collection
  // through the table, so releasing the table at the end frees all of them.
  Field->Release();
  First->Release();
  Second->Release();
  EXPECT_TRUE(World.IsAlive(Field)) << "held by the collection";
  Table->Release();
  EXPECT_EQ(World.LiveObjects(), 0u);
}

TEST(FakeWorld, InjectsFailuresAndNullsOnceAndScriptsGetterValues) {
  FakeWorld World;
  dao::Database* Database = World.New<dao::Database>();
  dao::Recordset* Recordset = nullptr;
  const OwnedBstr Name("Table1");
  // The key is kind and member, so this applies to the next OpenRecordset on any Database. The
  // call returns the given HRESULT and leaves the out-pointer null.
  World.FailNext("Database.OpenRecordset", dao::DaoHResult(dao::errDatabaseExists));
  EXPECT_EQ(Database->OpenRecordset(Name.get(), I4(1), I4(0), &Recordset), dao::DaoHResult(dao::errDatabaseExists));
  EXPECT_EQ(Recordset, nullptr);
  // The key is one object's name. The next call succeeds but hands back null, and the third call,
  // with nothing injected, creates Recordset#1, which shows each injection is used once.
  World.NullNext("Database#1.OpenRecordset");
  EXPECT_EQ(Database->OpenRecordset(Name.get(), I4(1), I4(0), &Recordset), S_OK);
  EXPECT_EQ(Recordset, nullptr);
  ASSERT_EQ(Database->OpenRecordset(Name.get(), I4(1), I4(0), &Recordset), S_OK);
  ASSERT_NE(Recordset, nullptr);

  // Scripted values come out in order, and the last one repeats once the script runs out: four
  // calls give 0, 0, -1, -1.
  World.Returns("Recordset.get_EOF", {0, 0, -1});
  // Both a per-object and a per-kind script are set for get_Name, and the transcript shows the
  // per-object one answers.
  World.Returns("Recordset#1.get_Name", {"one object's script wins"});
  World.Returns("Recordset.get_Name", {"the kind's script"});
  VARIANT_BOOL Eof = 0;
  for (int I = 0; I < 4; ++I) Recordset->get_EOF(&Eof);
  OwnedBstr Name1;
  Recordset->get_Name(Name1.Out());
  // A null out-pointer gives E_POINTER, and that failure is written to the transcript as well.
  EXPECT_EQ(Recordset->get_EOF(nullptr), E_POINTER);

  EXPECT_EQ(World.Transcript(),
            "Database#1.OpenRecordset(BSTR \"Table1\", VT_I4 1, VT_I4 0) -> FAILED 0x800A0C84\n"
            "Database#1.OpenRecordset(BSTR \"Table1\", VT_I4 1, VT_I4 0) -> null\n"
            "Database#1.OpenRecordset(BSTR \"Table1\", VT_I4 1, VT_I4 0) -> Recordset#1\n"
            "Recordset#1.get_EOF() -> I2 0\n"
            "Recordset#1.get_EOF() -> I2 0\n"
            "Recordset#1.get_EOF() -> I2 -1\n"
            "Recordset#1.get_EOF() -> I2 -1\n"
            "Recordset#1.get_Name() -> BSTR \"one object's script wins\"\n"
            "Recordset#1.get_EOF() -> FAILED 0x80004003");
  Recordset->Release();
  Database->Release();
}

TEST(FakeWorld, RecordsReferenceCallsOnlyWhenAsked) {
  FakeWorld World;
  dao::Field* Field = World.New<dao::Field>();
  // Recording is still off here: the count goes to 2 and nothing is written.
  Field->AddRef();
  World.RecordReferences(true);
  Field->AddRef();
  Field->Release();
  Field->Release();
  World.RecordReferences(false);
  // Each recorded reference call shows the count it returned, here 3, 2, 1.
  EXPECT_EQ(World.Transcript(), "Field#1.AddRef() -> 3\nField#1.Release() -> 2\nField#1.Release() -> 1");
  // This drops the test's last reference, which frees the field.
  Field->Release();
  EXPECT_FALSE(World.IsAlive(Field));
}

}  // namespace
