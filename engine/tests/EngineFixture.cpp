#include "engine/tests/EngineFixture.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace enginetest {

std::string AsText(const VARIANT& value) {
  if (value.vt == VT_NULL) return "";
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "<unconvertible>";
  std::string result = Utf8FromBstr(text.bstrVal);
  VariantClear(&text);
  return result;
}

long EngineLiveObjects() {
  void* library = dlopen("libdaoengine.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!library) return -1;
  auto count = reinterpret_cast<long (*)()>(dlsym(library, "DaoEngineLiveObjects"));
  const long live = count ? count() : -1;
  dlclose(library);
  return live;
}

void EngineTest::SetUp() {
  OleInitialize(nullptr);
  std::string pattern = (std::filesystem::temp_directory_path() / "engine_tests.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  bstrs_ = OleLiveBstrCount();
  arrays_ = OleLiveSafeArrayCount();
  ASSERT_EQ(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                             reinterpret_cast<void**>(engine_.Put())),
            S_OK);
}

void EngineTest::TearDown() {
  engine_.Reset();
  EXPECT_EQ(EngineLiveObjects(), 0);
  EXPECT_EQ(OleLiveBstrCount(), bstrs_);
  EXPECT_EQ(OleLiveSafeArrayCount(), arrays_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  OleUninitialize();
}

Com<dao::Workspace> EngineTest::DefaultWorkspace() {
  Com<dao::Workspaces> workspaces;
  EXPECT_EQ(engine_->get_Workspaces(workspaces.Put()), S_OK);
  Com<dao::Workspace> workspace;
  EXPECT_EQ(workspaces->get_Item(OwnedVariant::I2(0).get(), workspace.Put()), S_OK);
  return workspace;
}

Com<dao::Database> EngineTest::CreateDatabase(const std::string& name) {
  Com<dao::Database> db;
  EXPECT_EQ(DefaultWorkspace()->CreateDatabase(OwnedBstr(PathOf(name)).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                               OwnedVariant::I2(dao::dbVersion30).get(), db.Put()),
            S_OK);
  return db;
}

Com<dao::Database> EngineTest::OpenDatabase(const std::string& name, bool exclusive, bool readOnly) {
  Com<dao::Database> db;
  EXPECT_EQ(engine_->OpenDatabase(OwnedBstr(PathOf(name)).get(), OwnedVariant::Bool(exclusive).get(),
                                  OwnedVariant::Bool(readOnly).get(), omitted_.get(), db.Put()),
            S_OK);
  return db;
}

void EngineTest::DefineTable1(dao::Database* db) {
  Com<dao::TableDef> tdf;
  ASSERT_EQ(
      db->CreateTableDef(OwnedVariant::Text("Table1").get(), omitted_.get(), omitted_.get(), omitted_.get(), tdf.Put()),
      S_OK);
  Com<dao::Field> counter, text;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("IntField").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                             counter.Put()),
            S_OK);
  ASSERT_EQ(counter->put_Attributes(dao::dbAutoIncrField), S_OK);
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("TextField").get(), OwnedVariant::I2(dao::dbText).get(), omitted_.get(),
                             text.Put()),
            S_OK);
  ASSERT_EQ(text->put_Size(30), S_OK);
  Com<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Put()), S_OK);
  ASSERT_EQ(fields->Append(counter.Get()), S_OK);
  ASSERT_EQ(fields->Append(text.Get()), S_OK);
  Com<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Put()), S_OK);
  ASSERT_EQ(tables->Append(tdf.Get()), S_OK);
}

void EngineTest::DefineTable(dao::Database* db, const std::string& name,
                             std::initializer_list<std::tuple<std::string, SHORT, LONG>> fields) {
  Com<dao::TableDef> tdf;
  ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text(name).get(), OwnedVariant::I4(0).get(), OwnedVariant::Text("").get(),
                               OwnedVariant::Text("").get(), tdf.Put()),
            S_OK);
  Com<dao::Fields> collection;
  ASSERT_EQ(tdf->get_Fields(collection.Put()), S_OK);
  for (const auto& [fieldName, type, size] : fields) {
    Com<dao::Field> field;
    ASSERT_EQ(tdf->CreateField(OwnedVariant::Text(fieldName).get(), OwnedVariant::I4(type).get(),
                               OwnedVariant::I4(size).get(), field.Put()),
              S_OK);
    ASSERT_EQ(collection->Append(field.Get()), S_OK);
  }
  Com<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Put()), S_OK);
  ASSERT_EQ(tables->Append(tdf.Get()), S_OK);
}

Com<dao::Recordset> EngineTest::OpenTable(dao::Database* db, const std::string& name) {
  Com<dao::Recordset> rs;
  EXPECT_EQ(db->OpenRecordset(OwnedBstr(name).get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                              OwnedVariant::I2(0).get(), rs.Put()),
            S_OK);
  return rs;
}

void EngineTest::AddRow(dao::Recordset* rs, const std::string& text) {
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text(text).get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
}

std::string EngineTest::Collect(dao::Recordset* rs, const std::string& field) {
  OwnedVariant value;
  const HRESULT hr = rs->get_Collect(OwnedVariant::Text(field).get(), value.Out());
  if (FAILED(hr)) return "<error " + std::to_string(Dao(hr)) + ">";
  return AsText(value.get());
}

bool EngineTest::Eof(dao::Recordset* rs) {
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(rs->get_EOF(&b), S_OK);
  return b != VARIANT_FALSE;
}

bool EngineTest::Bof(dao::Recordset* rs) {
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(rs->get_BOF(&b), S_OK);
  return b != VARIANT_FALSE;
}

long EngineTest::LastErrorNumber() {
  Com<dao::Errors> errors;
  EXPECT_EQ(engine_->get_Errors(errors.Put()), S_OK);
  SHORT count = 0;
  errors->get_Count(&count);
  if (count == 0) return 0;
  Com<dao::Error> error;
  EXPECT_EQ(errors->get_Item(OwnedVariant::I2(static_cast<SHORT>(count - 1)).get(), error.Put()), S_OK);
  LONG number = 0;
  error->get_Number(&number);
  return number;
}

}  // namespace enginetest
