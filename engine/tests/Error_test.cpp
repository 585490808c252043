// The COM contract of every object: identity, no type information, the
// Errors collection, unsupported members, bad arguments that never crash.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

using ErrorTest = EngineTest;

TEST_F(ErrorTest, ObjectsAnswerTheirOwnInterfaceAndIDispatchWithoutTypeInformation) {
  auto db = CreateDatabase("Com.mdb");
  IUnknown* unknown = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  dao::Database* same = nullptr;
  ASSERT_EQ(unknown->QueryInterface(dao::InterfaceId<dao::Database>::value, reinterpret_cast<void**>(&same)), S_OK);
  EXPECT_EQ(same, db.get());
  same->Release();
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(db->QueryInterface(dao::InterfaceId<dao::Recordset>::value, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  UINT count = 7;
  EXPECT_EQ(db->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_TRUE(FAILED(db->GetTypeInfo(0, 0, &info)));
  DISPID id = 0;
  LPOLESTR names[] = {nullptr};
  EXPECT_EQ(db->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(db->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ErrorTest, AFailureFillsErrorsWithNumberDescriptionAndSource) {
  auto db = CreateDatabase("Errors.mdb");
  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(Dao(db->OpenRecordset(OwnedBstr("Missing").get(), omitted_.get(), omitted_.get(), rs.Out())),
            dao::errInputTableNotFound);
  ComPtr<dao::Errors> errors;
  ASSERT_EQ(engine_->get_Errors(errors.Out()), S_OK);
  ComPtr<dao::Error> error;
  ASSERT_EQ(errors->get_Item(OwnedVariant::I2(0).get(), error.Out()), S_OK);
  LONG number = 0;
  BSTR source = nullptr, description = nullptr;
  ASSERT_EQ(error->get_Number(&number), S_OK);
  ASSERT_EQ(error->get_Source(&source), S_OK);
  ASSERT_EQ(error->get_Description(&description), S_OK);
  EXPECT_EQ(number, 3078);
  EXPECT_EQ(Utf8FromBstr(source), "DAO.Database");
  EXPECT_NE(Utf8FromBstr(description).find("Missing"), std::string::npos);
  SysFreeString(source);
  SysFreeString(description);
}

TEST_F(ErrorTest, UnsupportedMembersAndBadArgumentsAnswerErrors) {
  auto db = CreateDatabase("Bad.mdb");
  DefineTable1(db.get());
  auto rs = OpenTable(db.get(), "Table1");
  ComPtr<dao::Workspaces> workspaces;
  ASSERT_EQ(engine_->get_Workspaces(workspaces.Out()), S_OK);
  ComPtr<dao::Workspace> created;
  struct Case {
    const char* what;
    HRESULT hr;
    unsigned expected;
  };
  ComPtr<dao::QueryDefs> queries;
  ComPtr<dao::TableDef> tdf;
  const Case cases[] = {
      {"Execute is not offered yet", db->Execute(OwnedBstr("DELETE FROM Table1").get(), omitted_.get()),
       dao::errNotSupported},
      {"QueryDefs are not offered yet", db->get_QueryDefs(queries.Out()), dao::errNotSupported},
      {"FindFirst belongs to other recordsets", rs->FindFirst(OwnedBstr("x").get()), dao::errNotSupported},
      {"a dynaset is not offered yet",
       db->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(), omitted_.get(),
                         nullptr),
       dao::errInvalidArgument},
      {"a null out-pointer", db->get_TableDefs(nullptr), dao::errInvalidArgument},
      {"a null BOF out-pointer", rs->get_BOF(nullptr), dao::errInvalidArgument},
      {"a null object to append", workspaces->Append(nullptr), dao::errInvalidArgument},
      {"a foreign object to append", workspaces->Append(db.get()), dao::errInvalidArgument},
      {"a wrong account",
       engine_->CreateWorkspace(OwnedBstr("W").get(), OwnedBstr("someone").get(), OwnedBstr("").get(), created.Out()),
       dao::errAccountInvalid},
      {"a workspace name taken",
       (engine_->CreateWorkspace(OwnedBstr("#default workspace#").get(), OwnedBstr("admin").get(), OwnedBstr("").get(),
                                 created.Out()),
        workspaces->Append(created.get())),
       dao::errNameInCollection},
      {"a table name that is a dispatch object",
       db->CreateTableDef(OwnedVariant::Text("T").get(), OwnedVariant::Text("not a number").get(), omitted_.get(),
                          omitted_.get(), tdf.Out()),
       dao::errConversion},
      {"a locale that is missing", engine_->CreateDatabase(OwnedBstr("x.mdb").get(), nullptr, omitted_.get(), nullptr),
       dao::errInvalidArgument},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.expected) << c.what;
  BSTR name = nullptr;
  ASSERT_EQ(workspaces->get_Count(nullptr) < 0, true);
  ComPtr<dao::Workspace> defaultWorkspace;
  ASSERT_EQ(workspaces->get_Item(OwnedVariant::Text("#DEFAULT WORKSPACE#").get(), defaultWorkspace.Out()), S_OK);
  ASSERT_EQ(defaultWorkspace->get_UserName(&name), S_OK);
  EXPECT_EQ(Utf8FromBstr(name), "admin");
  SysFreeString(name);
}

}  // namespace
}  // namespace enginetest
