#include "engine/com/WorkspaceObject.h"

#include <algorithm>

#include "engine/com/Arguments.h"
#include "engine/com/Collection.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/PropertyObjects.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

constexpr const char* kSource = "DAO.Workspace";
using DatabasesCollection = CollectionObject<dao::Databases, dao::Database, DatabaseObject>;

// The creation options: a version (3.0 when none is given); encryption is
// not offered.
std::string VersionOf(const VARIANT& option) {
  const long flags = OptionalLong(option).value_or(dao::dbVersion30);
  if (flags & (dao::dbEncrypt | dao::dbDecrypt)) Throw(dao::errNotSupported, "encryption");
  if (flags & dao::dbVersion10) return "1.0";
  if (flags & dao::dbVersion11) return "1.1";
  if (flags & dao::dbVersion20) return "2.0";
  if (flags & 64) return "4.0";
  return "3.0";
}

}  // namespace

WorkspaceObject::WorkspaceObject(std::string name, std::string userName, std::shared_ptr<WriteBehind> engine)
    : name_(std::move(name)), userName_(std::move(userName)), session_(std::move(engine)) {}

void WorkspaceObject::RemoveDatabase(DatabaseObject* database) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), database), databases_.end());
}

void WorkspaceObject::BeginTransaction() { session_.BeginLevel(); }

void WorkspaceObject::CommitTransaction() { session_.CommitLevel(); }

void WorkspaceObject::RollbackTransaction() {
  if (session_.Depth() == 0) Throw(dao::errNoTransaction);
  for (auto* database : databases_) database->CancelEdits();
  session_.RollbackLevel();
}

HRESULT WorkspaceObject::get_Properties(dao::Properties** ppprops) {
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    SetOut(ppprops, [&] { return PropertyList().Text("Name", name_).Text("UserName", userName_).Long("Type", dao::dbUseJet).Build(); });
  });
}
HRESULT WorkspaceObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(name_); }); });
}
HRESULT WorkspaceObject::put_Name(BSTR Name) {
  return Guard(kSource, [&] {
    if (inCollection_) Throw(dao::errPropertyAfterAppend, name_);
    name_ = Text(Name);
  });
}
HRESULT WorkspaceObject::get_UserName(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(userName_); }); });
}
HRESULT WorkspaceObject::put_UserName(BSTR) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, "UserName"); });
}
HRESULT WorkspaceObject::put_Password(BSTR) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, "Password"); });
}
HRESULT WorkspaceObject::get_IsolateODBCTrans(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, 0); });
}
HRESULT WorkspaceObject::put_IsolateODBCTrans(SHORT) { return NotSupported(kSource); }
HRESULT WorkspaceObject::get_Databases(dao::Databases** ppdbs) {
  if (ppdbs) *ppdbs = nullptr;
  return Guard(kSource, [&] {
    Out(ppdbs);
    std::vector<Ref<DatabaseObject>> open;
    for (auto* database : databases_) open.push_back(Ref<DatabaseObject>::Retain(database));
    *ppdbs = Make<DatabasesCollection>("DAO.Databases", std::move(open)).Detach();
  });
}
HRESULT WorkspaceObject::get_Users(dao::Users** ppusrs) { return NotSupported(kSource, ppusrs); }
HRESULT WorkspaceObject::get_Groups(dao::Groups** ppgrps) { return NotSupported(kSource, ppgrps); }
HRESULT WorkspaceObject::BeginTrans() {
  return Guard(kSource, [&] { BeginTransaction(); });
}
HRESULT WorkspaceObject::CommitTrans() {
  return Guard(kSource, [&] { CommitTransaction(); });
}
HRESULT WorkspaceObject::Rollback() {
  return Guard(kSource, [&] { RollbackTransaction(); });
}
HRESULT WorkspaceObject::Close() {
  return Guard(kSource, [&] {
    while (session_.Depth() > 0) RollbackTransaction();
    while (!databases_.empty()) databases_.back()->CloseDatabase();
  });
}
HRESULT WorkspaceObject::OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                                      dao::Database** ppdb) {
  if (ppdb) *ppdb = nullptr;
  return Guard(kSource, [&] {
    Out(ppdb);
    DatabaseOptions options;
    options.exclusive = OptionalBool(Exclusive).value_or(false);
    options.readOnly = OptionalBool(ReadOnly).value_or(false);
    options.connect = OptionalText(Connect).value_or("");
    if (!options.connect.empty() && options.connect.front() != ';')
      Throw(dao::errNotSupported, "only the engine's own databases");
    *ppdb = Make<DatabaseObject>(this, Text(Name), options).Detach();
  });
}
HRESULT WorkspaceObject::CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) {
  if (ppdb) *ppdb = nullptr;
  return Guard(kSource, [&] {
    Out(ppdb);
    if (!Locale) Throw(dao::errInvalidArgument, "a new database needs a locale");
    DatabaseOptions options;
    options.create = true;
    options.locale = Text(Locale);
    options.version = VersionOf(Option);
    *ppdb = Make<DatabaseObject>(this, Text(Name), options).Detach();
  });
}
HRESULT WorkspaceObject::CreateUser(VARIANT, VARIANT, VARIANT, dao::User** ppusr) { return NotSupported(kSource, ppusr); }
HRESULT WorkspaceObject::CreateGroup(VARIANT, VARIANT, dao::Group** ppgrp) { return NotSupported(kSource, ppgrp); }

}  // namespace engine
