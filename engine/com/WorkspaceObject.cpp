/*
 * Represents a DAO workspace with a name, a user, a workgroup and a session that counts
 * transaction levels. Logging in is deferred: SetLogin only stores the password, and Authenticate
 * logs in through the workgroup the first time users, groups or a database are requested.
 * Transaction calls map onto the session's levels; a rollback first cancels pending edits on every
 * database the workspace knows, and Close rolls back every open level before closing those
 * databases.
 */
#include "engine/com/OdbcDatabase.h"
#include "engine/com/WorkspaceObject.h"

#include "engine/com/AccountObjects.h"
#include "engine/com/Arguments.h"
#include "engine/com/Collection.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

using DatabasesCollection = CollectionObject<dao::Databases, dao::Database, DatabaseObject>;

}  // namespace

// The engine pointer is handed to session_, which keeps the transaction levels.
WorkspaceObject::WorkspaceObject(std::string name, std::string userName, std::shared_ptr<WriteBehind> engine,
                                 std::shared_ptr<Workgroup> workgroup)
    : name_(std::move(name)),
      userName_(std::move(userName)),
      workgroup_(std::move(workgroup)),
      session_(std::move(engine)) {}

// The password is not checked here; it is kept until the next Authenticate, and a later call
// replaces it.
void WorkspaceObject::SetLogin(std::string user, SecretText password) {
  userName_ = std::move(user);
  pendingPassword_.emplace(std::move(password));
}

// Without a pending password this does nothing. The password is cleared only after Login returns,
// so if Login throws, the next call tries again.
void WorkspaceObject::Authenticate() {
  if (!pendingPassword_) return;
  workgroup_->Login(userName_, *pendingPassword_);
  pendingPassword_.reset();
}

void WorkspaceObject::BeginTransaction() { session_.BeginLevel(); }

void WorkspaceObject::CommitTransaction() { session_.CommitLevel(); }

// At depth 0 this throws errNoTransaction. Edits are cancelled on each database in a snapshot
// before the session level is rolled back.
void WorkspaceObject::RollbackTransaction() {
  if (session_.Depth() == 0) Throw(dao::errNoTransaction);
  for (const auto& database : databases_.Snapshot()) database->CancelEdits();
  session_.RollbackLevel();
}

HRESULT WorkspaceObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] { return PropertyList().Text("Name", name_).Text("UserName", userName_).Long("Type", dao::dbUseJet).Build(); });
}
HRESULT WorkspaceObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(name_); }); }
// The name can change only while the workspace is not in a collection.
HRESULT WorkspaceObject::put_Name(BSTR Name) {
  return Member(*this, [&] {
    if (inCollection_) Throw(dao::errPropertyAfterAppend, name_);
    name_ = Text(Name);
  });
}
HRESULT WorkspaceObject::get_UserName(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(userName_); }); }
// UserName and Password always throw errPropertyAfterAppend; the login comes only through
// SetLogin.
HRESULT WorkspaceObject::put_UserName(BSTR) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, "UserName"); });
}
HRESULT WorkspaceObject::put_Password(BSTR) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, "Password"); });
}
HRESULT WorkspaceObject::get_IsolateODBCTrans(SHORT* ps) { return Get(*this, ps, [] { return SHORT{0}; }); }
HRESULT WorkspaceObject::put_IsolateODBCTrans(SHORT) { return NotSupported(kSource); }
// A new collection is built on each call and holds only the databases that are still open.
HRESULT WorkspaceObject::get_Databases(dao::Databases** ppdbs) {
  return Get(*this, ppdbs, [&](auto*) {
    std::vector<Ref<DatabaseObject>> open;
    for (auto& database : databases_.Snapshot())
      if (database->IsOpen()) open.push_back(std::move(database));
    *ppdbs = Make<DatabasesCollection>("DAO.Databases", std::move(open)).Detach();
  });
}
HRESULT WorkspaceObject::get_Users(dao::Users** ppusrs) {
  return Get(*this, ppusrs, [&] {
    Authenticate();
    return WorkgroupUsers(*this).Detach();
  });
}
HRESULT WorkspaceObject::get_Groups(dao::Groups** ppgrps) {
  return Get(*this, ppgrps, [&] {
    Authenticate();
    return WorkgroupGroups(*this).Detach();
  });
}
HRESULT WorkspaceObject::BeginTrans() {
  return Member(*this, [&] { BeginTransaction(); });
}
HRESULT WorkspaceObject::CommitTrans() {
  return Member(*this, [&] { CommitTransaction(); });
}
HRESULT WorkspaceObject::Rollback() {
  return Member(*this, [&] { RollbackTransaction(); });
}
// Rolls back level by level, so each level's pending edits are cancelled, and never commits; then
// every database in the snapshot is closed.
HRESULT WorkspaceObject::Close() {
  return Member(*this, [&] {
    while (session_.Depth() > 0) RollbackTransaction();
    for (const auto& database : databases_.Snapshot()) database->CloseDatabase();
  });
}
// Connect text that IsOdbcConnect recognises goes to the ODBC path without having its password
// taken. Otherwise the password is taken from the text, and whatever remains must be empty or
// start with ';', so a text such as "dBASE IV;" throws errNotSupported.
HRESULT WorkspaceObject::OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                                      dao::Database** ppdb) {
  return Get(*this, ppdb, [&](auto*) {
    Authenticate();
    DatabaseOptions options;
    options.exclusive = OptionalBool(Exclusive).value_or(false);
    options.readOnly = OptionalBool(ReadOnly).value_or(false);
    options.connect = OptionalText(Connect).value_or("");
    if (IsOdbcConnect(options.connect)) {
      *ppdb = OpenOdbcDatabase(this, Text(Name), SecretText(std::move(options.connect)), options.readOnly).Detach();
      return;
    }
    options.password = TakeConnectPassword(options.connect);
    if (!options.connect.empty() && options.connect.front() != ';')
      Throw(dao::errNotSupported, "only the engine's own databases");
    *ppdb = Make<DatabaseObject>(this, Text(Name), options).Detach();
  });
}
// A null Locale throws before any option is read. The version falls back to "3.0" when
// VersionOfOptions yields none for the given option, or for 0 when Option is absent.
HRESULT WorkspaceObject::CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) {
  return Get(*this, ppdb, [&](auto*) {
    Authenticate();
    if (!Locale) Throw(dao::errInvalidArgument, "a new database needs a locale");
    DatabaseOptions options;
    options.create = true;
    // The locale may carry the new file's password: dbLangGeneral & ";pwd=...".
    options.locale = Text(Locale);
    options.password = TakeConnectPassword(options.locale);
    options.version = VersionOfOptions(OptionalLong(Option).value_or(0)).value_or("3.0");
    *ppdb = Make<DatabaseObject>(this, Text(Name), options).Detach();
  });
}
// User and group creation go straight to NewUser and NewGroup.
HRESULT WorkspaceObject::CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, dao::User** ppusr) {
  return Get(*this, ppusr, [&] { return NewUser(*this, Name, PID, Password).Detach(); });
}
HRESULT WorkspaceObject::CreateGroup(VARIANT Name, VARIANT PID, dao::Group** ppgrp) {
  return Get(*this, ppgrp, [&] { return NewGroup(*this, Name, PID).Detach(); });
}

}  // namespace engine
