/*
 * Sets up what the recordset fuzzer runs against: a scratch folder named for this process, OLE
 * with one engine, and one database in that folder. Each is made on first use and kept in function
 * statics for the life of the process. DefineTable and DeleteTable make and drop table T, with
 * long fields K and V and a unique primary index on K. OpenOnT, Execute and ReadLong are the calls
 * made on it. Fail reports, removes the folder and aborts.
 */
#include "FuzzDao.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"

// Called directly, so the engine comes from the class factory linked into this program rather than
// from the class registry.
extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace fuzz {
namespace {

constexpr const char* kFolderPrefix = "fuzz-recordset-";

std::filesystem::path ScratchBase() {
  std::error_code ignored;
  // Where /dev/shm exists, the database lives in memory rather than on disk.
  if (std::filesystem::is_directory("/dev/shm", ignored)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// The pid in the name is what lets RemoveLeftFolders tell whether the folder's process is still
// running.
std::filesystem::path OwnFolder() { return ScratchBase() / (kFolderPrefix + std::to_string(getpid())); }

// Removes the folders that processes now gone left behind.
void RemoveLeftFolders(const std::filesystem::path& base) {
  const std::string prefix = kFolderPrefix;
  std::error_code error;
  // The error_code overloads end the scan on an error instead of throwing, so an unreadable base
  // removes nothing.
  for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    // A name whose rest is not wholly a positive number, such as "fuzz-recordset-12x", is skipped,
    // as is this process's own folder.
    if (pid <= 0 || *rest != '\0' || pid == getpid()) continue;
    // Signal 0 only checks for the process. ESRCH means no such process; another error such as
    // EPERM means it exists under another user.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

// This process's folder, made (and the left ones removed) on first use and
// removed at exit.
const std::filesystem::path& Folder() {
  // The lambda runs once, on the first call, so old folders are cleared and this one made just
  // once.
  static const std::filesystem::path folder = [] {
    RemoveLeftFolders(ScratchBase());
    std::filesystem::path path = OwnFolder();
    std::filesystem::create_directories(path);
    // Exit destroys `folder` before this runs: the path is made again.
    std::atexit([] {
      std::error_code ignored;
      // The error_code overload keeps an exception from escaping an exit handler.
      std::filesystem::remove_all(OwnFolder(), ignored);
    });
    return path;
  }();
  return folder;
}

// OLE and the engine, started on first use and kept for the process.
dao::DBEngine* Engine() {
  static const OleSession ole;
  // ole is built before this lambda runs, so its result can be checked before any engine call.
  static dao::DBEngine* engine = [] {
    Ok(ole.Result(), "OleInitialize");
    void* made = nullptr;
    Ok(DllGetClassObject(dao::CLSID_DBEngine, IID_IClassFactory, &made), "factory");
    // Adopt takes over the reference DllGetClassObject gave, releasing the factory when the lambda
    // returns; made is cleared before being passed out again.
    const ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(made));
    made = nullptr;
    Ok(factory->CreateInstance(nullptr, dao::InterfaceId<dao::DBEngine>::value, &made), "engine");
    return static_cast<dao::DBEngine*>(made);
  }();
  return engine;
}

void AddField(dao::TableDef* table, const char* name) {
  ComPtr<dao::Field> field;
  // None() for the size, as a long field has a fixed size.
  Ok(table->CreateField(Text(name).get(), Long(dao::dbLong).get(), None().get(), field.Out()), "CreateField");
  ComPtr<dao::Fields> fields;
  Ok(table->get_Fields(fields.Out()), "Fields");
  Ok(fields->Append(field.get()), "Fields.Append");
}

}  // namespace

void Fail(const std::string& what, HRESULT hr) {
  std::fprintf(stderr, "recordset fuzz: %s (0x%08X)\n", what.c_str(), static_cast<unsigned>(hr));
  std::error_code ignored;
  // The folder is removed here because std::abort does not run the atexit handler.
  std::filesystem::remove_all(OwnFolder(), ignored);
  std::abort();
}

dao::Database* Database() {
  static dao::Database* db = [] {
    ComPtr<dao::Workspaces> workspaces;
    Ok(Engine()->get_Workspaces(workspaces.Out()), "Workspaces");
    ComPtr<dao::Workspace> workspace;
    Ok(workspaces->get_Item(Long(0).get(), workspace.Out()), "Workspaces(0)");
    dao::Database* made = nullptr;
    // The file goes in this process's fresh folder, with general sort order and the default
    // version.
    const HRESULT created = workspace->CreateDatabase(OwnedBstr((Folder() / "fuzz.mdb").string()).get(),
                                                      OwnedBstr(dao::dbLangGeneral).get(), None().get(), &made);
    Ok(created, "CreateDatabase");
    return made;
  }();
  return db;
}

void DefineTable(dao::Database* db) {
  ComPtr<dao::TableDef> table;
  Ok(db->CreateTableDef(Text("T").get(), None().get(), None().get(), None().get(), table.Out()), "CreateTableDef");
  AddField(table.get(), "K");
  AddField(table.get(), "V");
  ComPtr<dao::Index> index;
  // With the index unique, adding a K already present fails, which the models answer with 3022.
  Ok(table->CreateIndex(Text("PrimaryKey").get(), index.Out()), "CreateIndex");
  Ok(index->put_Fields(Text("K").get()), "Index.Fields");
  Ok(index->put_Primary(VARIANT_TRUE), "Index.Primary");
  Ok(index->put_Unique(VARIANT_TRUE), "Index.Unique");
  ComPtr<dao::Indexes> indexes;
  Ok(table->get_Indexes(indexes.Out()), "Indexes");
  Ok(indexes->Append(index.get()), "Indexes.Append");
  ComPtr<dao::TableDefs> tables;
  Ok(db->get_TableDefs(tables.Out()), "TableDefs");
  Ok(tables->Append(table.get()), "TableDefs.Append");
}

void DeleteTable(dao::Database* db) {
  ComPtr<dao::TableDefs> tables;
  Ok(db->get_TableDefs(tables.Out()), "TableDefs");
  Ok(tables->Delete(OwnedBstr("T").get()), "TableDefs.Delete");
}

ComPtr<dao::Recordset> OpenOnT(dao::Database* db, short type) {
  ComPtr<dao::Recordset> rs;
  Ok(db->OpenRecordset(OwnedBstr("T").get(), Long(type).get(), None().get(), rs.Out()), "OpenRecordset");
  // Seek on a table-type recordset needs an index set.
  if (type == dao::dbOpenTable) Ok(rs->put_Index(OwnedBstr("PrimaryKey").get()), "Recordset.Index");
  return rs;
}

HRESULT Execute(dao::Database* db, const std::string& sql) {
  // dbFailOnError makes a failing statement return its error and roll back its changes.
  return db->Execute(OwnedBstr(sql).get(), Long(dao::dbFailOnError).get());
}

LONG ReadLong(dao::Recordset* rs, const char* field) {
  OwnedVariant value;
  Ok(rs->get_Collect(Text(field).get(), value.Out()), "Collect");
  // lVal is read only after the type is checked, since under another type the union would give a
  // meaningless number.
  Require(value.get().vt == VT_I4, "a long field reads as VT_I4");
  return value.get().lVal;
}

}  // namespace fuzz
