/*
 * Implements the DBEngine object: it owns one WriteBehind, which holds the settings and pending
 * writes, and one Workgroup built on it, and passes both to every workspace it creates. Login
 * members validate their input before storing the default user and password. They then copy the
 * password into the default workspace, which stays at item 0 of Workspaces. Database, open and
 * transaction calls made on the engine are forwarded to that workspace. Compaction, repair and
 * data-source registration call their session functions directly.
 */
#include "engine/com/EngineObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/EngineOptions.h"
#include "engine/com/ErrorObjects.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/odbc/DataSources.h"
#include "engine/session/Compaction.h"
#include "engine/session/Repair.h"

namespace engine {
namespace {

// Whether a connect text carries a password (";PWD=...", any case).
bool NamesPassword(const std::string& connect) {
  // Every start position that leaves four characters is tested. OR-ing with 0x20 folds ASCII
  // capitals to lower case, so "PWD=", "Pwd=" and "pwd=" all match, while the '=' is compared as
  // is. Example: in "DSN=x;PWD=a" the match is found at the 'P' and true is returned. A text
  // shorter than four characters never enters the loop.
  for (std::size_t at = 0; at + 4 <= connect.size(); ++at) {
    const auto lower = [&](std::size_t i) { return static_cast<char>(connect[at + i] | 0x20); };
    if (lower(0) == 'p' && lower(1) == 'w' && lower(2) == 'd' && connect[at + 3] == '=') return true;
  }
  return false;
}

constexpr const char* kVersion = "3.0";
constexpr const char* kDefaultUser = "admin";
// The largest delay or count a setting takes (a day in milliseconds).
constexpr long kMaxSetting = 86400000;

}  // namespace

// writeBehind_ is made before workgroup_, which takes it. The header declares them in that order,
// so the shared pointer is already set when the workgroup is built.
EngineObject::EngineObject()
    : writeBehind_(std::make_shared<WriteBehind>()),
      workgroup_(std::make_shared<Workgroup>(writeBehind_)),
      defaultUser_(kDefaultUser) {
  std::vector<Ref<WorkspaceObject>> items;
  // Its login (admin, no password, unless the workgroup says otherwise) is
  // checked at its first use.
  items.push_back(Make<WorkspaceObject>("#Default Workspace#", kDefaultUser, writeBehind_, workgroup_));
  // The workspace gets a copy of the engine's password, so the engine keeps its own for later
  // SetLogin calls.
  items.front()->SetLogin(defaultUser_, defaultPassword_.Copy());
  items.front()->Join();
  // AppendWorkspace is the collection's append hook, so a workspace appended by the client passes
  // its checks. DefaultWorkspace relies on the default staying at the front.
  workspaces_ = Make<WorkspacesCollection>("DAO.Workspaces", std::move(items),
                                           [this](IDispatch* object) { AppendWorkspace(object); });
  workspaces_->OwnedBy(collections_);
}

// Every check runs before anything changes. A foreign object and an unnamed workspace fail with
// errInvalidArgument. A workspace already in a collection, or one whose name matches an existing
// item's by SameName, fails with errNameInCollection. Only then is it joined and appended at the
// end, so the default keeps position 0.
void EngineObject::AppendWorkspace(IDispatch* object) {
  auto workspace = Unwrap<WorkspaceObject>(object);
  if (!workspace) Throw(dao::errInvalidArgument, "not a workspace of this engine");
  if (workspace->InCollection()) Throw(dao::errNameInCollection, workspace->ItemName());
  if (workspace->ItemName().empty()) Throw(dao::errInvalidArgument, "a workspace needs a name");
  for (const auto& existing : workspaces_->Items())
    if (SameName(existing->ItemName(), workspace->ItemName())) Throw(dao::errNameInCollection, workspace->ItemName());
  workspace->Join();
  workspaces_->Items().push_back(std::move(workspace));
}

HRESULT EngineObject::get_Properties(dao::Properties** ppprops) {
  // The list is built on each call, so it shows the LoginTimeout stored at that moment.
  return Get(*this, ppprops, [&] { return PropertyList().Text("Version", kVersion).Long("LoginTimeout", loginTimeout_).Build(); });
}
HRESULT EngineObject::get_Version(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(kVersion); }); }
HRESULT EngineObject::get_IniPath(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(""); }); }
HRESULT EngineObject::put_IniPath(BSTR) { return NotSupported(kSource); }
// The name is checked before it replaces defaultUser_, so a rejected name leaves both the engine
// and the default workspace unchanged. The workspace gets the new user with the current password.
HRESULT EngineObject::put_DefaultUser(BSTR user) {
  return Member(*this, [&] {
    std::string name = Text(user);
    Workgroup::CheckName(name);
    defaultUser_ = std::move(name);
    DefaultWorkspace().SetLogin(defaultUser_, defaultPassword_.Copy());
  });
}
// The password is checked before it is stored, so a rejected one leaves the old login in place.
// The workspace gets its own copy.
HRESULT EngineObject::put_DefaultPassword(BSTR pw) {
  return Member(*this, [&] {
    SecretText password = SecretText::FromUtf16(View(pw));
    Workgroup::CheckPassword(password);
    defaultPassword_ = std::move(password);
    DefaultWorkspace().SetLogin(defaultUser_, defaultPassword_.Copy());
  });
}
HRESULT EngineObject::get_LoginTimeout(SHORT* ps) { return Get(*this, ps, [&] { return loginTimeout_; }); }
HRESULT EngineObject::put_LoginTimeout(SHORT s) {
  return Member(*this, [&] {
    // Zero is accepted. The value is only stored here and reported by get_LoginTimeout and
    // Properties.
    if (s < 0) Throw(dao::errInvalidArgument, "LoginTimeout");
    loginTimeout_ = s;
  });
}
HRESULT EngineObject::get_Workspaces(dao::Workspaces** ppworks) { return Get(*this, ppworks, [&] { return workspaces_->NewReference(); }); }
HRESULT EngineObject::get_Errors(dao::Errors** pperrs) { return Get(*this, pperrs, [&] { return MakeErrorsCollection().Detach(); }); }
HRESULT EngineObject::Idle(VARIANT) {
  // Flushes every pending write held by the shared WriteBehind; FreeLocks does the same.
  return Member(*this, [&] { writeBehind_->FlushAll(); });
}
HRESULT EngineObject::CompactDatabase(BSTR SrcName, BSTR DstName, VARIANT DstConnect, VARIANT Options,
                                      VARIANT SrcConnect) {
  return Member(*this, [&] {
    CompactRequest request;
    request.source = Text(SrcName);
    request.destination = Text(DstName);
    // The source's password comes with its connect text; the locale may
    // carry the new file's (";PWD=" alone: none).
    if (std::optional<std::string> source = OptionalText(SrcConnect))
      request.sourcePassword = TakeConnectPassword(*source);
    // Only a locale that names a password sets one. setPassword is true even for an empty
    // password, but a hash is made only for a non-empty one, so ";PWD=" gives a new file with no
    // password. The hash cost is read from the current settings, which kOptionHashOperations and
    // kOptionHashMemoryKiB change.
    std::optional<std::string> locale = OptionalText(DstConnect);
    if (locale && NamesPassword(*locale)) {
      const SecretText password = TakeConnectPassword(*locale);
      CheckDatabasePassword(password);
      request.setPassword = true;
      if (!password.Empty()) request.passwordHash = HashSecret(password, HashCostOf(writeBehind_->Settings()));
    }
    if (locale && !locale->empty()) request.locale = *locale;
    // A missing Options is taken as 0.
    request.version = VersionOfOptions(OptionalLong(Options).value_or(0));
    // A Database of this program open on the source refuses it (3356) as
    // another program's would.
    CompactDatabaseFile(request);
  });
}
HRESULT EngineObject::RepairDatabase(BSTR Name) {
  return Member(*this, [&] {
    const RepairReport report = RepairDatabaseFile(Text(Name));
    // An undamaged file ends here with nothing recorded.
    if (!report.damaged) return;
    // Done: what could not be saved is listed in Errors, the damaged file
    // named last.
    std::vector<std::string> notes = report.losses;
    notes.push_back("the damaged file was kept as " + report.keptAs);
    // The notes are recorded under errCannotOpenDatabase rather than thrown: each loss first, then
    // the kept file's name.
    RecordNotes(kSource, dao::errCannotOpenDatabase, notes);
  });
}
// Silent is DAO's choice of the driver's set-up dialog; there is none here.
HRESULT EngineObject::RegisterDatabase(BSTR Dsn, BSTR Driver, VARIANT_BOOL, BSTR Attributes) {
  return Member(*this, [&] { RegisterDataSource(Text(Dsn), Text(Driver), Text(Attributes)); });
}
HRESULT EngineObject::CreateWorkspace(BSTR Name, BSTR UserName, BSTR Password, dao::Workspace** ppwrk) {
  return Get(*this, ppwrk, [&](auto*) {
    const std::string user = Text(UserName);
    // The login is checked before the workspace is made, so a failed login throws and no workspace
    // is returned. The new workspace is not appended to Workspaces here.
    workgroup_->Login(user, SecretText::FromUtf16(View(Password)));
    *ppwrk = Make<WorkspaceObject>(Text(Name), user, writeBehind_, workgroup_).Detach();
  });
}
HRESULT EngineObject::OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                                   dao::Database** ppdb) {
  // These engine-level database and transaction members act on the default workspace.
  return DefaultWorkspace().OpenDatabase(Name, Exclusive, ReadOnly, Connect, ppdb);
}
HRESULT EngineObject::CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) {
  return DefaultWorkspace().CreateDatabase(Name, Locale, Option, ppdb);
}
HRESULT EngineObject::FreeLocks() {
  return Member(*this, [&] { writeBehind_->FlushAll(); });
}
HRESULT EngineObject::BeginTrans() { return DefaultWorkspace().BeginTrans(); }
HRESULT EngineObject::CommitTrans() { return DefaultWorkspace().CommitTrans(); }
HRESULT EngineObject::Rollback() { return DefaultWorkspace().Rollback(); }
HRESULT EngineObject::SetDefaultWorkspace(BSTR Name, BSTR Password) {
  return Member(*this, [&] {
    std::string user = Text(Name);
    SecretText password = SecretText::FromUtf16(View(Password));
    // Login throws on a bad user or password before any field changes, so the engine keeps its old
    // defaults. After storing the new ones, the default workspace gets a copy and authenticates at
    // once rather than at its next use.
    workgroup_->Login(user, password);
    defaultUser_ = std::move(user);
    defaultPassword_ = std::move(password);
    DefaultWorkspace().SetLogin(defaultUser_, defaultPassword_.Copy());
    DefaultWorkspace().Authenticate();
  });
}
HRESULT EngineObject::SetDataAccessOption(SHORT Option, VARIANT Value) {
  return Member(*this, [&] {
    EngineSettings& settings = writeBehind_->Settings();
    std::atomic<int>* setting = nullptr;
    // Each known option maps to one atomic in the shared settings. DAO options this engine does
    // not use fail with errNotSupported, and any other number fails with errInvalidArgument. Both
    // failures happen before the value is looked at.
    switch (Option) {
      case dao::dbSharedAsyncDelay: setting = &settings.sharedAsyncDelay; break;
      case dao::dbExclusiveAsyncDelay: setting = &settings.exclusiveAsyncDelay; break;
      case dao::dbLockRetry: setting = &settings.lockRetry; break;
      case dao::dbLockDelay: setting = &settings.lockDelay; break;
      case kOptionHashOperations: setting = &settings.hashOperations; break;
      case kOptionHashMemoryKiB: setting = &settings.hashMemoryKiB; break;
      case kOptionLoginDelay: setting = &settings.loginDelay; break;
      case dao::dbPageTimeout:
      case dao::dbMaxBufferSize:
      case dao::dbUserCommitSync:
      case dao::dbImplicitCommitSync:
      case dao::dbMaxLocksPerFile:
      case dao::dbRecycleLVs:
      case dao::dbFlushTransactionTimeout:
        Throw(dao::errNotSupported, "option " + std::to_string(Option) + " is not one this engine uses");
      default: Throw(dao::errInvalidArgument, "no option " + std::to_string(Option));
    }
    const auto value = OptionalLong(Value);
    // A value for which OptionalLong gives nothing is refused, as is a negative or one over
    // kMaxSetting. The allowed range fits an int, so the cast keeps the value. Example:
    // dbLockRetry with 5 stores 5; with 86400001 it throws and the old value stays.
    if (!value || *value < 0 || *value > kMaxSetting)
      Throw(dao::errInvalidArgument, "option " + std::to_string(Option) + " takes a whole number from 0 to " +
                                         std::to_string(kMaxSetting));
    // Relaxed order is enough here because each setting is read on its own, with no other data
    // published alongside it.
    setting->store(static_cast<int>(*value), std::memory_order_relaxed);
  });
}
HRESULT EngineObject::ISAMStats(LONG, VARIANT, LONG* out) { return NotSupported(kSource, out); }
HRESULT EngineObject::get_SystemDB(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(workgroup_->Path()); });
}
HRESULT EngineObject::put_SystemDB(BSTR SystemDBPath) {
  return Member(*this, [&] {
    std::string path = Text(SystemDBPath);
    // An empty path is refused before the workgroup sees it.
    if (path.empty()) Throw(dao::errInvalidArgument, "SystemDB needs a file's name");
    workgroup_->SetPath(std::move(path));
  });
}

}  // namespace engine
