// The COM contract of every object: identity, no type information, the
// Errors collection, unsupported members, bad arguments that never crash.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

using ErrorTest = EngineTest;

// The output values start out wrong on purpose (other set to 1, count set to 7), so the checks
// prove the calls write them. The Database answers IUnknown and its own interface with the same
// pointer, refuses an interface it does not implement and nulls the output, and exposes no type
// information or dispatch names through IDispatch.
TEST_F(ErrorTest, ObjectsAnswerTheirOwnInterfaceAndIDispatchWithoutTypeInformation) {
  auto db = CreateDatabase("Com.mdb");
  IUnknown* unknown = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  dao::Database* same = nullptr;
  ASSERT_EQ(unknown->QueryInterface(dao::InterfaceId<dao::Database>::value, reinterpret_cast<void**>(&same)), S_OK);
  EXPECT_EQ(same, db.get());
  same->Release();
  // A non-null start value shows that E_NOINTERFACE also sets the output to null, as COM requires.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(db->QueryInterface(dao::InterfaceId<dao::Recordset>::value, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  UINT count = 7;
  EXPECT_EQ(db->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_TRUE(FAILED(db->GetTypeInfo(0, 0, &info)));
  DISPID id = 0;
  // GetIDsOfNames is given a single null name and answers DISP_E_UNKNOWNNAME, and Invoke of member
  // 1 is not found: no member can be reached by dispatch.
  LPOLESTR names[] = {nullptr};
  EXPECT_EQ(db->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(db->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

// One failed call is enough to fill the engine's Errors collection; item 0 is the first Error in
// it.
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
  // Number holds the plain DAO number, while the HRESULT returned by OpenRecordset has to be
  // unwrapped through Dao().
  EXPECT_EQ(number, 3078);
  EXPECT_EQ(Utf8FromBstr(source), "DAO.Database");
  EXPECT_NE(Utf8FromBstr(description).find("Missing"), std::string::npos);
  // The caller owns BSTRs returned by get_ calls; a BSTR left unfreed would fail the fixture's
  // end-of-test leak check.
  SysFreeString(source);
  SysFreeString(description);
}

// Each failure names what happened in DAO's words: no other engine's name,
// no SQLite wording under a number that hides the cause.
TEST_F(ErrorTest, DescriptionsSayWhatHappened) {
  // The common tail of DAO's invalid-name description; each name case begins with a quote followed
  // by the name.
  const std::string invalidName =
      "' is not a valid name. Make sure that it does not include invalid characters or punctuation and that it is "
      "not too long.";
  { std::ofstream(PathOf("Target.txt")) << "not SQLite's to touch"; }
  // Each database is created and closed, so its -wal or -shm name can be replaced by a link or a
  // folder before it is opened again.
  for (const char* name : {"Linked.mdb", "Folder.mdb", "SharedLink.mdb"}) {
    auto db = CreateDatabase(name);
    ASSERT_EQ(db->Close(), S_OK);
  }
  ASSERT_EQ(symlink(PathOf("Target.txt").c_str(), PathOf("Linked.mdb-wal").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("Target.txt").c_str(), PathOf("SharedLink.mdb-shm").c_str()), 0);
  std::filesystem::create_directory(PathOf("Folder.mdb-wal"));
  auto db = CreateDatabase("Names.mdb");
  DefineTable1(db.get());
  // Only the HRESULT comes back; the opened Database, if one was made, is released when the lambda
  // returns.
  auto open = [&](const char* name) {
    ComPtr<dao::Database> opened;
    return engine_->OpenDatabase(OwnedBstr(PathOf(name)).get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                 opened.Out());
  };
  // Makes a TableDef with one Long field and appends the field, then the table. It returns the
  // first Append that fails, so a bad field name never gets as far as the table's Append.
  auto appendTable = [&](const std::string& table, const std::string& field) {
    ComPtr<dao::TableDef> tdf;
    ComPtr<dao::Field> fld;
    ComPtr<dao::Fields> fields;
    ComPtr<dao::TableDefs> tables;
    EXPECT_EQ(db->CreateTableDef(OwnedVariant::Text(table).get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                 tdf.Out()),
              S_OK);
    EXPECT_EQ(tdf->CreateField(OwnedVariant::Text(field).get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               fld.Out()),
              S_OK);
    EXPECT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    const HRESULT appended = fields->Append(fld.get());
    if (FAILED(appended)) return appended;
    EXPECT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    return tables->Append(tdf.get());
  };
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    unsigned expected;
    std::string begins, ends;  // of the description
  };
  // Every call is a lambda, so it runs inside the loop after SCOPED_TRACE, and
  // LastErrorDescription then reads that call's own failure. For sqlite_Table, begins covers the
  // whole expected text.
  const Case cases[] = {
      {"a -wal that is a symbolic link", [&] { return open("Linked.mdb"); }, dao::errCannotOpenFile,
       "Couldn't open file.", "Linked.mdb-wal is a symbolic link, not the write-ahead log of this database)"},
      {"a -shm that is a symbolic link", [&] { return open("SharedLink.mdb"); }, dao::errCannotOpenFile,
       "Couldn't open file.", "SharedLink.mdb-shm is a symbolic link, not the write-ahead log index of this database)"},
      {"a -wal that is a folder", [&] { return open("Folder.mdb"); }, dao::errCannotOpenFile, "Couldn't open file.",
       "Folder.mdb-wal is a folder, not the write-ahead log of this database)"},
      {"a table name with NUL inside", [&] { return appendTable("Bad\0Name"s, "F"); }, 3125, "'Bad", invalidName},
      {"a field name with NUL inside", [&] { return appendTable("Good", "F\0G"s); }, 3125, "'F", invalidName},
      {"a table name with a control character", [&] { return appendTable("Tab\tName", "F"); }, 3125, "'Tab",
       invalidName},
      {"a table name beginning sqlite_", [&] { return appendTable("sqlite_Table", "F"); }, 3125, "'sqlite_Table" +
       invalidName, invalidName},
      {"a table that is not there",
       [&] {
         ComPtr<dao::Recordset> rs;
         return db->OpenRecordset(OwnedBstr("Missing").get(), omitted_.get(), omitted_.get(), rs.Out());
       },
       dao::errInputTableNotFound, "The database engine cannot find the input table or query.", "(Missing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case checks three things: the error number, then a prefix and a suffix of the
    // description.
    EXPECT_EQ(Dao(c.call()), c.expected);
    const std::string description = LastErrorDescription();
    EXPECT_EQ(description.substr(0, c.begins.size()), c.begins) << description;
    // The size check comes first, because description.size() - c.ends.size() would wrap around
    // when the description is the shorter string.
    EXPECT_TRUE(description.size() >= c.ends.size() &&
                description.compare(description.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
        << description;
    // Names that hold a NUL appear only up to it ("'Bad", "'F"), so no NUL reaches the
    // description.
    EXPECT_EQ(description.find('\0'), std::string::npos) << description;
  }
  EXPECT_EQ(FileBytes(PathOf("Target.txt")), "not SQLite's to touch");
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(tables->get_Count(&count), S_OK);
  // None of the refused appends left a table behind, not even "Good", whose field Append failed
  // first.
  EXPECT_EQ(count, 1) << "only Table1 was made";
}

// The array's initialisers run every call once, in order, as cases is built; the loop only
// compares the stored HRESULTs.
TEST_F(ErrorTest, UnsupportedMembersAndBadArgumentsAnswerErrors) {
  auto db = CreateDatabase("Bad.mdb");
  DefineTable1(db.get());
  auto rs = OpenTable(db.get(), "Table1");
  ComPtr<dao::Workspaces> workspaces;
  ASSERT_EQ(engine_->get_Workspaces(workspaces.Out()), S_OK);
  ComPtr<dao::Workspace> created;
  ComPtr<dao::Database> createdDb;
  struct Case {
    const char* what;
    HRESULT hr;
    unsigned expected;
  };
  // The output holders are owned wrappers, so anything a call did produce is released before the
  // leak check.
  OwnedBstr replicaId;
  ComPtr<dao::Recordset> dynaset;
  ComPtr<dao::TableDef> tdf;
  // In the name-taken case, the comma operator throws away CreateWorkspace's result and keeps only
  // Append's. The name is a lower-case spelling of the default workspace's name, so Append finds
  // it already in the collection.
  const Case cases[] = {
      {"a database that is not replicable has no ReplicaID", db->get_ReplicaID(replicaId.Out()), dao::errNotSupported},
      {"FindFirst belongs to other recordsets", rs->FindFirst(OwnedBstr("x").get()), dao::errNotSupported},
      {"a recordset type DAO does not have",
       db->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(3).get(), omitted_.get(), dynaset.Out()),
       dao::errInvalidArgument},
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
      {"a locale that is missing",
       engine_->CreateDatabase(OwnedBstr("x.mdb").get(), nullptr, omitted_.get(), createdDb.Out()),
       dao::errInvalidArgument},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.expected) << c.what;
  BSTR name = nullptr;
  // A null output pointer gets a failing HRESULT (negative) instead of a crash.
  ASSERT_EQ(workspaces->get_Count(nullptr) < 0, true);
  ComPtr<dao::Workspace> defaultWorkspace;
  // The item is found by an upper-case spelling of its name, so collection names match without
  // regard to case.
  ASSERT_EQ(workspaces->get_Item(OwnedVariant::Text("#DEFAULT WORKSPACE#").get(), defaultWorkspace.Out()), S_OK);
  ASSERT_EQ(defaultWorkspace->get_UserName(&name), S_OK);
  EXPECT_EQ(Utf8FromBstr(name), "admin");
  SysFreeString(name);
}

}  // namespace
}  // namespace enginetest
