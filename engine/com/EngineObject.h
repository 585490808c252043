// DBEngine: the engine object that the class factory creates. Its
// Workspaces hold the default workspace ("#Default Workspace#", user
// "admin") at position 0; its transaction members act on that workspace.
//
// Its settings (WriteBehind.h) are set with SetDataAccessOption and DAO's
// SetOption numbers: dbSharedAsyncDelay (61) and dbExclusiveAsyncDelay (60)
// in milliseconds, dbLockRetry (57) in tries and dbLockDelay (63) in
// milliseconds, each a whole number from 0; 3001 for another value, 3251
// for DAO's other options, which this engine does not use. They hold for
// every workspace of the engine until changed or the engine is released.
// Idle (and FreeLocks) commits the implicit transactions of this engine's
// sessions.
//
// Security (Workgroup.h): SystemDB names the workgroup information file;
// CreateWorkspace checks its login at once (3029, and no workspace);
// DefaultUser and DefaultPassword give the default workspace the login it
// checks at its next use, SetDefaultWorkspace gives it and checks it now.
#pragma once

#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/com/WorkspaceObject.h"
#include "engine/security/Secrets.h"
#include "engine/session/Workgroup.h"
#include "engine/session/WriteBehind.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

using WorkspacesCollection = CollectionObject<dao::Workspaces, dao::Workspace, WorkspaceObject>;

class EngineObject : public ComObject<dao::DBEngine> {
 public:
  static constexpr const char* kSource = "DAO.DBEngine";

  EngineObject();

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Version(BSTR* pbstr) override;
  HRESULT get_IniPath(BSTR* pbstr) override;
  HRESULT put_IniPath(BSTR path) override;
  HRESULT put_DefaultUser(BSTR user) override;
  HRESULT put_DefaultPassword(BSTR pw) override;
  HRESULT get_LoginTimeout(SHORT* ps) override;
  HRESULT put_LoginTimeout(SHORT s) override;
  HRESULT get_Workspaces(dao::Workspaces** ppworks) override;
  HRESULT get_Errors(dao::Errors** pperrs) override;
  HRESULT Idle(VARIANT Action) override;
  HRESULT CompactDatabase(BSTR SrcName, BSTR DstName, VARIANT DstConnect, VARIANT Options,
                          VARIANT SrcConnect) override;
  HRESULT RepairDatabase(BSTR Name) override;
  HRESULT RegisterDatabase(BSTR Dsn, BSTR Driver, VARIANT_BOOL Silent, BSTR Attributes) override;
  HRESULT CreateWorkspace(BSTR Name, BSTR UserName, BSTR Password, dao::Workspace** ppwrk) override;
  HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect, dao::Database** ppdb) override;
  HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) override;
  HRESULT FreeLocks() override;
  HRESULT BeginTrans() override;
  HRESULT CommitTrans() override;
  HRESULT Rollback() override;
  HRESULT SetDefaultWorkspace(BSTR Name, BSTR Password) override;
  HRESULT SetDataAccessOption(SHORT Option, VARIANT Value) override;
  HRESULT ISAMStats(LONG StatNum, VARIANT Reset, LONG* pl) override;
  HRESULT get_SystemDB(BSTR* pbstr) override;
  HRESULT put_SystemDB(BSTR SystemDBPath) override;

 protected:
  ~EngineObject() override = default;

 private:
  WorkspaceObject& DefaultWorkspace() const { return *workspaces_->Items().front(); }
  void AppendWorkspace(IDispatch* object);

  std::shared_ptr<WriteBehind> writeBehind_;
  std::shared_ptr<Workgroup> workgroup_;
  std::string defaultUser_;
  SecretText defaultPassword_;
  OwnedCollections collections_{this};
  Ref<WorkspacesCollection> workspaces_;
  SHORT loginTimeout_ = 20;
};

}  // namespace engine
