/*
 * Shared support for the engine tests: helpers that run the sqlite3 tool on an engine file with
 * the engine's text collation loaded, read a file whole, render VARIANTs as text, poll a condition
 * and count the engine's live objects, plus the EngineTest fixture. SetUp makes a temporary folder
 * for the test, points the engine's workgroup file below it, notes the live BSTR and SAFEARRAY
 * counts and creates the DBEngine. TearDown releases the engine, expects no live engine objects
 * and those counts back, and removes the folder, so a derived fixture must release its own objects
 * first. The other methods wrap DAO calls, report failures through EXPECT or ASSERT, and return
 * objects or text forms for tests to compare.
 */
#include "engine/tests/EngineFixture.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace enginetest {
namespace {

// text as one word for the shell, in single quotes. Inside them nothing is
// special but the single quote, so each one in text is written '\'' (close
// the quotes, an escaped quote, open them again).
std::string ShellQuoted(const std::string& text) {
  // Example: it's becomes 'it'\''s', which the shell reads back as it's.
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// text as one argument of a dot-command of the sqlite3 tool: in single
// quotes it is taken as it is; one with a single quote goes in double
// quotes, where the tool reads backslash escapes.
std::string DotCommandArgument(const std::string& text) {
  // A path with no single quote, /tmp/x, becomes '/tmp/x'; a'b"c becomes "a'b\"c", with each
  // backslash and double quote escaped.
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The sqlite3 tool on the file at path, with the engine's text collation
// loaded (the engine's files need it for their text indexes).
std::string Sqlite3Command(const std::string& path) {
  // The .load argument is quoted twice: once for the tool's dot-command parser, then the whole
  // -cmd value for the shell; -cmd runs it before any SQL.
  return "sqlite3 -cmd " + ShellQuoted(".load " + DotCommandArgument(DAO_COLLATION_MODULE)) + " " + ShellQuoted(path);
}

}  // namespace

std::string Sqlite3(const std::string& path, const std::string& sql) {
  // The SQL goes as one shell argument and stderr joins stdout, so the tool's error messages come
  // back as text; the exit status is not examined, and an empty result is what a test asserts for
  // a statement that prints nothing.
  const std::string command = Sqlite3Command(path) + " " + ShellQuoted(sql) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // A failed popen returns a marker, never "", so it cannot pass as a silent success.
  if (pipe == nullptr) return "<cannot run sqlite3: " + std::string(std::strerror(errno)) + ">";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

void Sqlite3ThenKill(const std::string& path, const std::string& sql) {
  // The tool's shell command runs as its child, so $PPID is the tool.
  const std::string command = Sqlite3Command(path) + " >/dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "w");
  ASSERT_NE(pipe, nullptr) << std::strerror(errno);
  std::fputs((sql + "\n.shell kill -9 $PPID\n").c_str(), pipe);
  const int status = pclose(pipe);
  // The shell reports the kill as status 128 + 9, or passes it on.
  const bool killed = (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) ||
                      (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(killed) << "the tool was not killed: " << status;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives "<unreadable>" rather than the empty string an empty file
  // yields.
  if (!in) return "<unreadable>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AsText(const VARIANT& value) {
  // Null renders as "", like empty text, so the two compare alike; other values go through
  // VariantChangeType to BSTR, a long 9 giving "9", and a value it cannot convert gives
  // "<unconvertible>".
  if (value.vt == VT_NULL) return "";
  OwnedVariant text;
  if (FAILED(VariantChangeType(text.Out(), &value, 0, VT_BSTR))) return "<unconvertible>";
  return Utf8FromBstr(text.get().bstrVal);
}

// The condition is tried before the deadline is checked, so it runs at least once even with a zero
// bound, then every 10 ms; steady_clock keeps clock changes from moving the deadline.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

long EngineLiveObjects() {
  // RTLD_NOLOAD only finds the library if the process already loaded it; -1 means not loaded or no
  // counter symbol, which fails TearDown's check for 0. dlclose drops the reference this dlopen
  // added.
  void* library = dlopen("libdaoengine.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!library) return -1;
  auto count = reinterpret_cast<long (*)()>(dlsym(library, "DaoEngineLiveObjects"));
  const long live = count ? count() : -1;
  dlclose(library);
  return live;
}

void EngineTest::SetUp() {
  ASSERT_TRUE(ole_.Started());
  std::string pattern = (std::filesystem::temp_directory_path() / "engine_tests.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string itself, so the writable buffer from data() becomes
  // the folder's name.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  // The engine's workgroup file (SystemDB's default) below the test's folder,
  // never the user's.
  ASSERT_EQ(setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1), 0);
  // The counts are taken before the engine exists, so TearDown expects everything the engine and
  // the test allocated to be freed again.
  bstrs_ = OleLiveBstrCount();
  arrays_ = OleLiveSafeArrayCount();
  ASSERT_EQ(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                             reinterpret_cast<void**>(engine_.Out())),
            S_OK);
}

// engine_ is released before the live-object count; a derived fixture must drop its own engine
// pointers before calling this, as DynasetTest does with db_. Removal errors go to an error_code,
// so a leftover folder does not throw.
void EngineTest::TearDown() {
  engine_.Reset();
  EXPECT_EQ(EngineLiveObjects(), 0);
  EXPECT_EQ(OleLiveBstrCount(), bstrs_);
  EXPECT_EQ(OleLiveSafeArrayCount(), arrays_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ComPtr<dao::Workspace> EngineTest::DefaultWorkspace() {
  ComPtr<dao::Workspaces> workspaces;
  EXPECT_EQ(engine_->get_Workspaces(workspaces.Out()), S_OK);
  ComPtr<dao::Workspace> workspace;
  EXPECT_EQ(workspaces->get_Item(OwnedVariant::I2(0).get(), workspace.Out()), S_OK);
  return workspace;
}

ComPtr<dao::Database> EngineTest::CreateDatabase(const std::string& name) {
  ComPtr<dao::Database> db;
  // The name is resolved by PathOf; the file is created with the General sort order in the version
  // 3.0 format.
  EXPECT_EQ(DefaultWorkspace()->CreateDatabase(OwnedBstr(PathOf(name)).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                               OwnedVariant::I2(dao::dbVersion30).get(), db.Out()),
            S_OK);
  return db;
}

ComPtr<dao::Database> EngineTest::OpenDatabase(const std::string& name, bool exclusive, bool readOnly) {
  ComPtr<dao::Database> db;
  EXPECT_EQ(engine_->OpenDatabase(OwnedBstr(PathOf(name)).get(), OwnedVariant::Bool(exclusive).get(),
                                  OwnedVariant::Bool(readOnly).get(), omitted_.get(), db.Out()),
            S_OK);
  return db;
}

ComPtr<dao::Workspace> EngineTest::NewWorkspace(const std::string& name) {
  ComPtr<dao::Workspace> workspace;
  EXPECT_EQ(engine_->CreateWorkspace(OwnedBstr(name).get(), OwnedBstr("admin").get(), OwnedBstr("").get(),
                                     workspace.Out()),
            S_OK);
  return workspace;
}

ComPtr<dao::Database> EngineTest::OpenDatabaseIn(dao::Workspace* workspace, const std::string& name) {
  ComPtr<dao::Database> db;
  EXPECT_EQ(workspace->OpenDatabase(OwnedBstr(PathOf(name)).get(), OwnedVariant::Bool(false).get(),
                                    OwnedVariant::Bool(false).get(), omitted_.get(), db.Out()),
            S_OK);
  return db;
}

void EngineTest::SetOption(SHORT option, long value) {
  ASSERT_EQ(engine_->SetDataAccessOption(option, OwnedVariant::I4(value).get()), S_OK) << option;
}

// Reads from the current row to EOF, fields joined by "|": fields ID and Name on the first row of
// a table like T give "1|a"; a failed MoveNext ends the list.
std::vector<std::string> EngineTest::FieldRows(dao::Recordset* rs, std::initializer_list<const char*> fields) {
  std::vector<std::string> rows;
  while (!Eof(rs)) {
    std::string row;
    for (const char* field : fields) {
      if (!row.empty()) row += '|';
      row += Collect(rs, field);
    }
    rows.push_back(row);
    if (FAILED(rs->MoveNext())) break;
  }
  return rows;
}

std::vector<std::string> EngineTest::Texts(dao::Recordset* rs) {
  std::vector<std::string> texts;
  // Starts from the first row, unlike FieldRows; a recordset that cannot move first gives an empty
  // list.
  if (FAILED(rs->MoveFirst())) return texts;
  while (!Eof(rs)) {
    texts.push_back(Collect(rs, "TextField"));
    if (FAILED(rs->MoveNext())) break;
  }
  return texts;
}

// IntField is a Long counter and TextField a text field of size 30, appended in that order.
void EngineTest::DefineTable1(dao::Database* db) {
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(
      db->CreateTableDef(OwnedVariant::Text("Table1").get(), omitted_.get(), omitted_.get(), omitted_.get(), tdf.Out()),
      S_OK);
  ComPtr<dao::Field> counter, text;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("IntField").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                             counter.Out()),
            S_OK);
  ASSERT_EQ(counter->put_Attributes(dao::dbAutoIncrField), S_OK);
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("TextField").get(), OwnedVariant::I2(dao::dbText).get(), omitted_.get(),
                             text.Out()),
            S_OK);
  ASSERT_EQ(text->put_Size(30), S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->Append(counter.get()), S_OK);
  ASSERT_EQ(fields->Append(text.get()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ASSERT_EQ(tables->Append(tdf.get()), S_OK);
}

void EngineTest::DefineTable(dao::Database* db, const std::string& name,
                             std::initializer_list<std::tuple<std::string, SHORT, LONG>> fields) {
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(db->CreateTableDef(OwnedVariant::Text(name).get(), OwnedVariant::I4(0).get(), OwnedVariant::Text("").get(),
                               OwnedVariant::Text("").get(), tdf.Out()),
            S_OK);
  ComPtr<dao::Fields> collection;
  ASSERT_EQ(tdf->get_Fields(collection.Out()), S_OK);
  // Each tuple is a name, a type and a size; the type is passed as I4 here.
  for (const auto& [fieldName, type, size] : fields) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(tdf->CreateField(OwnedVariant::Text(fieldName).get(), OwnedVariant::I4(type).get(),
                               OwnedVariant::I4(size).get(), field.Out()),
              S_OK);
    ASSERT_EQ(collection->Append(field.get()), S_OK);
  }
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ASSERT_EQ(tables->Append(tdf.get()), S_OK);
}

ComPtr<dao::TableDef> EngineTest::TableDefOf(dao::Database* db, const std::string& name) {
  ComPtr<dao::TableDefs> tables;
  ComPtr<dao::TableDef> table;
  EXPECT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  if (tables) {
    EXPECT_EQ(tables->get_Item(OwnedVariant::Text(name).get(), table.Out()), S_OK);
  }
  return table;
}

HRESULT EngineTest::AddIndex(dao::TableDef* tdf, const std::string& name, const std::string& fields, bool primary,
                             bool unique) {
  ComPtr<dao::Index> index;
  EXPECT_EQ(tdf->CreateIndex(OwnedVariant::Text(name).get(), index.Out()), S_OK);
  if (!index) return E_FAIL;
  // fields takes DAO's field-list syntax, as in "-N" for a descending index.
  EXPECT_EQ(index->put_Fields(OwnedVariant::Text(fields).get()), S_OK);
  EXPECT_EQ(index->put_Primary(primary ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  EXPECT_EQ(index->put_Unique(unique ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  ComPtr<dao::Indexes> indexes;
  EXPECT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  // Returns Append's result rather than checking it, so a test can expect a refusal; E_FAIL when
  // the index or the Indexes collection could not be had.
  return indexes ? indexes->Append(index.get()) : E_FAIL;
}

ComPtr<dao::Recordset> EngineTest::OpenTable(dao::Database* db, const std::string& name) {
  ComPtr<dao::Recordset> rs;
  EXPECT_EQ(db->OpenRecordset(OwnedBstr(name).get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                              OwnedVariant::I2(0).get(), rs.Out()),
            S_OK);
  return rs;
}

void EngineTest::AddRow(dao::Recordset* rs, const std::string& text) {
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text(text).get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK) << text << ": " << LastErrorDescription();
}

std::string EngineTest::Collect(dao::Recordset* rs, const std::string& field) {
  OwnedVariant value;
  const HRESULT hr = rs->get_Collect(OwnedVariant::Text(field).get(), value.Out());
  // A failed read becomes "<error N>" with the DAO error number, so a deleted row reads "<error
  // 3167>".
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
  ComPtr<dao::Errors> errors;
  EXPECT_EQ(engine_->get_Errors(errors.Out()), S_OK);
  SHORT count = 0;
  errors->get_Count(&count);
  // The last item of Errors, or 0 when the collection is empty.
  if (count == 0) return 0;
  ComPtr<dao::Error> error;
  EXPECT_EQ(errors->get_Item(OwnedVariant::I2(static_cast<SHORT>(count - 1)).get(), error.Out()), S_OK);
  LONG number = 0;
  error->get_Number(&number);
  return number;
}

std::string EngineTest::LastErrorDescription() {
  const std::vector<std::string> all = ErrorDescriptions();
  return all.empty() ? std::string() : all.back();
}

std::vector<std::string> EngineTest::ErrorDescriptions() {
  ComPtr<dao::Errors> errors;
  EXPECT_EQ(engine_->get_Errors(errors.Out()), S_OK);
  SHORT count = 0;
  errors->get_Count(&count);
  std::vector<std::string> descriptions;
  for (SHORT i = 0; i < count; ++i) {
    ComPtr<dao::Error> error;
    EXPECT_EQ(errors->get_Item(OwnedVariant::I2(i).get(), error.Out()), S_OK);
    BSTR text = nullptr;
    error->get_Description(&text);
    descriptions.push_back(Utf8FromBstr(text));
    // Each description is freed after conversion; TearDown compares the live BSTR count with
    // SetUp's.
    SysFreeString(text);
  }
  return descriptions;
}

}  // namespace enginetest
