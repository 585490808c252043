#include "engine/tests/EngineFixture.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace enginetest {

Var Var::I2(SHORT value) {
  Var v;
  v.v_.vt = VT_I2;
  v.v_.iVal = value;
  return v;
}
Var Var::I4(LONG value) {
  Var v;
  v.v_.vt = VT_I4;
  v.v_.lVal = value;
  return v;
}
Var Var::R8(double value) {
  Var v;
  v.v_.vt = VT_R8;
  v.v_.dblVal = value;
  return v;
}
Var Var::Text(const std::string& text) {
  Var v;
  v.v_.vt = VT_BSTR;
  v.v_.bstrVal = BstrFromUtf8(text);
  return v;
}
Var Var::Null() {
  Var v;
  v.v_.vt = VT_NULL;
  return v;
}
Var Var::Omitted() {
  Var v;
  v.v_.vt = VT_ERROR;
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

std::string Var::AsText() const {
  if (v_.vt == VT_NULL) return "";
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &v_, 0, VT_BSTR))) return "<unconvertible>";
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
  EXPECT_EQ(workspaces->get_Item(Var::I2(0), workspace.Put()), S_OK);
  return workspace;
}

Com<dao::Database> EngineTest::CreateDatabase(const std::string& name) {
  Com<dao::Database> db;
  EXPECT_EQ(DefaultWorkspace()->CreateDatabase(Bstr(PathOf(name)), Bstr(dao::dbLangGeneral),
                                               Var::I2(dao::dbVersion30), db.Put()),
            S_OK);
  return db;
}

Com<dao::Database> EngineTest::OpenDatabase(const std::string& name, bool exclusive, bool readOnly) {
  Com<dao::Database> db;
  VARIANT ex{}, ro{};
  ex.vt = ro.vt = VT_BOOL;
  ex.boolVal = exclusive ? VARIANT_TRUE : VARIANT_FALSE;
  ro.boolVal = readOnly ? VARIANT_TRUE : VARIANT_FALSE;
  EXPECT_EQ(engine_->OpenDatabase(Bstr(PathOf(name)), ex, ro, Var::Omitted(), db.Put()), S_OK);
  return db;
}

void EngineTest::DefineTable1(dao::Database* db) {
  Com<dao::TableDef> tdf;
  ASSERT_EQ(db->CreateTableDef(Var::Text("Table1"), Var::Omitted(), Var::Omitted(), Var::Omitted(), tdf.Put()), S_OK);
  Com<dao::Field> counter, text;
  ASSERT_EQ(tdf->CreateField(Var::Text("IntField"), Var::I2(dao::dbLong), Var::Omitted(), counter.Put()), S_OK);
  ASSERT_EQ(counter->put_Attributes(dao::dbAutoIncrField), S_OK);
  ASSERT_EQ(tdf->CreateField(Var::Text("TextField"), Var::I2(dao::dbText), Var::Omitted(), text.Put()), S_OK);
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
  ASSERT_EQ(db->CreateTableDef(Var::Text(name), Var::I4(0), Var::Text(""), Var::Text(""), tdf.Put()), S_OK);
  Com<dao::Fields> collection;
  ASSERT_EQ(tdf->get_Fields(collection.Put()), S_OK);
  for (const auto& [fieldName, type, size] : fields) {
    Com<dao::Field> field;
    ASSERT_EQ(tdf->CreateField(Var::Text(fieldName), Var::I4(type), Var::I4(size), field.Put()), S_OK);
    ASSERT_EQ(collection->Append(field.Get()), S_OK);
  }
  Com<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Put()), S_OK);
  ASSERT_EQ(tables->Append(tdf.Get()), S_OK);
}

Com<dao::Recordset> EngineTest::OpenTable(dao::Database* db, const std::string& name) {
  Com<dao::Recordset> rs;
  EXPECT_EQ(db->OpenRecordset(Bstr(name), Var::I2(dao::dbOpenTable), Var::I2(0), rs.Put()), S_OK);
  return rs;
}

void EngineTest::AddRow(dao::Recordset* rs, const std::string& text) {
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(Var::Text("TextField"), Var::Text(text)), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
}

std::string EngineTest::Collect(dao::Recordset* rs, const std::string& field) {
  Var value;
  const HRESULT hr = rs->get_Collect(Var::Text(field), value.Put());
  if (FAILED(hr)) return "<error " + std::to_string(Dao(hr)) + ">";
  return value.AsText();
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
  EXPECT_EQ(errors->get_Item(Var::I2(static_cast<SHORT>(count - 1)), error.Put()), S_OK);
  LONG number = 0;
  error->get_Number(&number);
  return number;
}

}  // namespace enginetest
