// A workspace: a session (Session.h) that opens databases and owns their
// transactions.
//
// BeginTrans/CommitTrans/Rollback act on every database open in the
// workspace, nested up to Session::kMaxDepth levels (3003 beyond, 3034 for
// a commit or rollback without BeginTrans); Databases it opens on one file
// share one connection. The workspace lists its open databases without
// owning them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/com/ComObject.h"
#include "engine/session/Session.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;

class WorkspaceObject : public ComObject<dao::Workspace> {
 public:
  WorkspaceObject(std::string name, std::string userName, std::shared_ptr<WriteBehind> engine);

  const std::string& ItemName() const { return name_; }
  bool InCollection() const { return inCollection_; }
  void Join() { inCollection_ = true; }
  Session& GetSession() { return session_; }
  void AddDatabase(DatabaseObject* database) { databases_.push_back(database); }
  void RemoveDatabase(DatabaseObject* database);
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
  bool inCollection_ = false;
  Session session_;
  std::vector<DatabaseObject*> databases_;  // open ones, not owned
};

}  // namespace engine
