#include "engine/com/EngineObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ErrorObjects.h"
#include "engine/com/ComErrors.h"
#include "engine/com/PropertyObjects.h"

namespace engine {
namespace {

constexpr const char* kSource = "DAO.DBEngine";
constexpr const char* kVersion = "3.0";
constexpr const char* kDefaultUser = "admin";
// The largest delay or count a setting takes (a day in milliseconds).
constexpr long kMaxSetting = 86400000;

}  // namespace

EngineObject::EngineObject() : writeBehind_(std::make_shared<WriteBehind>()) {
  std::vector<Ref<WorkspaceObject>> items;
  items.push_back(Make<WorkspaceObject>("#Default Workspace#", kDefaultUser, writeBehind_));
  items.front()->Join();
  workspaces_ = Make<WorkspacesCollection>("DAO.Workspaces", std::move(items),
                                           [this](IDispatch* object) { AppendWorkspace(object); });
}

EngineObject::~EngineObject() { workspaces_->Detach(); }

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
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    SetOut(ppprops, [&] { return PropertyList().Text("Version", kVersion).Long("LoginTimeout", loginTimeout_).Build(); });
  });
}
HRESULT EngineObject::get_Version(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(kVersion); }); });
}
HRESULT EngineObject::get_IniPath(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(""); }); });
}
HRESULT EngineObject::put_IniPath(BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::put_DefaultUser(BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::put_DefaultPassword(BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::get_LoginTimeout(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, loginTimeout_); });
}
HRESULT EngineObject::put_LoginTimeout(SHORT s) {
  return Guard(kSource, [&] {
    if (s < 0) Throw(dao::errInvalidArgument, "LoginTimeout");
    loginTimeout_ = s;
  });
}
HRESULT EngineObject::get_Workspaces(dao::Workspaces** ppworks) {
  return Guard(kSource, [&] { SetOut(ppworks, [&] { return workspaces_->NewReference(); }); });
}
HRESULT EngineObject::get_Errors(dao::Errors** pperrs) {
  return Guard(kSource, [&] { SetOut(pperrs, [&] { return MakeErrorsCollection().Detach(); }); });
}
HRESULT EngineObject::Idle(VARIANT) {
  return Guard(kSource, [&] { writeBehind_->FlushAll(); });
}
HRESULT EngineObject::CompactDatabase(BSTR, BSTR, VARIANT, VARIANT, VARIANT) { return NotSupported(kSource); }
HRESULT EngineObject::RepairDatabase(BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::RegisterDatabase(BSTR, BSTR, VARIANT_BOOL, BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::CreateWorkspace(BSTR Name, BSTR UserName, BSTR Password, dao::Workspace** ppwrk) {
  if (ppwrk) *ppwrk = nullptr;
  return Guard(kSource, [&] {
    Out(ppwrk);
    const std::string user = Text(UserName);
    if (!SameName(user, kDefaultUser) || !View(Password).empty()) Throw(dao::errAccountInvalid, user);
    *ppwrk = Make<WorkspaceObject>(Text(Name), user, writeBehind_).Detach();
  });
}
HRESULT EngineObject::OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                                   dao::Database** ppdb) {
  return DefaultWorkspace().OpenDatabase(Name, Exclusive, ReadOnly, Connect, ppdb);
}
HRESULT EngineObject::CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) {
  return DefaultWorkspace().CreateDatabase(Name, Locale, Option, ppdb);
}
HRESULT EngineObject::FreeLocks() {
  return Guard(kSource, [&] { writeBehind_->FlushAll(); });
}
HRESULT EngineObject::BeginTrans() { return DefaultWorkspace().BeginTrans(); }
HRESULT EngineObject::CommitTrans() { return DefaultWorkspace().CommitTrans(); }
HRESULT EngineObject::Rollback() { return DefaultWorkspace().Rollback(); }
HRESULT EngineObject::SetDefaultWorkspace(BSTR, BSTR) { return NotSupported(kSource); }
HRESULT EngineObject::SetDataAccessOption(SHORT Option, VARIANT Value) {
  return Guard(kSource, [&] {
    EngineSettings& settings = writeBehind_->Settings();
    std::atomic<int>* setting = nullptr;
    switch (Option) {
      case dao::dbSharedAsyncDelay: setting = &settings.sharedAsyncDelay; break;
      case dao::dbExclusiveAsyncDelay: setting = &settings.exclusiveAsyncDelay; break;
      case dao::dbLockRetry: setting = &settings.lockRetry; break;
      case dao::dbLockDelay: setting = &settings.lockDelay; break;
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
    if (!value || *value < 0 || *value > kMaxSetting)
      Throw(dao::errInvalidArgument, "option " + std::to_string(Option) + " takes a whole number from 0 to " +
                                         std::to_string(kMaxSetting));
    setting->store(static_cast<int>(*value), std::memory_order_relaxed);
  });
}
HRESULT EngineObject::ISAMStats(LONG, VARIANT, LONG*) { return NotSupported(kSource); }
HRESULT EngineObject::get_SystemDB(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(""); }); });
}
HRESULT EngineObject::put_SystemDB(BSTR) { return NotSupported(kSource); }

}  // namespace engine
