// A workspace: a session (Session.h) that opens databases and owns their
// transactions.
//
// BeginTrans/CommitTrans/Rollback act on every database open in the
// workspace, nested up to Session::kMaxDepth levels (3003 beyond, 3034 for
// a commit or rollback without BeginTrans); Databases it opens on one file
// share one connection. Each Database keeps its workspace alive and is
// on its list (Registration.h) while it lives.
//
// Its user is logged in to the engine's workgroup (Workgroup.h): a workspace
// that CreateWorkspace makes was checked before it was made; the default
// workspace checks its login (SetLogin) at its first use that needs it
// (3029 until it is right).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/com/ComObject.h"
#include "engine/com/Registration.h"
#include "engine/security/Secrets.h"
#include "engine/session/Session.h"
#include "engine/session/Workgroup.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;

class WorkspaceObject : public ComObject<dao::Workspace> {
 public:
  static constexpr const char* kSource = "DAO.Workspace";

  WorkspaceObject(std::string name, std::string userName, std::shared_ptr<WriteBehind> engine,
                  std::shared_ptr<Workgroup> workgroup);

  const std::string& ItemName() const { return name_; }
  bool InCollection() const { return inCollection_; }
  void Join() { inCollection_ = true; }
  Session& GetSession() { return session_; }
  // The login checked at the next use that needs one.
  void SetLogin(std::string user, SecretText password);
  // Checks a login left to check (3029 when wrong).
  void Authenticate();
  Workgroup& GetWorkgroup() { return *workgroup_; }
  // The logged-in user, for the workgroup's checks.
  const std::string& User() {
    Authenticate();
    return userName_;
  }
  Children<WorkspaceObject, DatabaseObject>& Databases() { return databases_; }
  void BeginTransaction();
  void CommitTransaction();
  void RollbackTransaction();

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR Name) override;
  HRESULT get_UserName(BSTR* pbstr) override;
  HRESULT put_UserName(BSTR UserName) override;
  HRESULT put_Password(BSTR Password) override;
  HRESULT get_IsolateODBCTrans(SHORT* ps) override;
  HRESULT put_IsolateODBCTrans(SHORT s) override;
  HRESULT get_Databases(dao::Databases** ppdbs) override;
  HRESULT get_Users(dao::Users** ppusrs) override;
  HRESULT get_Groups(dao::Groups** ppgrps) override;
  HRESULT BeginTrans() override;
  HRESULT CommitTrans() override;
  HRESULT Close() override;
  HRESULT Rollback() override;
  HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect, dao::Database** ppdb) override;
  HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) override;
  HRESULT CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, dao::User** ppusr) override;
  HRESULT CreateGroup(VARIANT Name, VARIANT PID, dao::Group** ppgrp) override;

 private:
  std::string name_;
  std::string userName_;
  std::shared_ptr<Workgroup> workgroup_;
  std::optional<SecretText> pendingPassword_;
  bool inCollection_ = false;
  Session session_;
  Children<WorkspaceObject, DatabaseObject> databases_{this};
};

}  // namespace engine
