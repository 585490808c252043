// Users and groups of a workspace's workgroup (session/Workgroup.h).
//
// A workspace's CreateUser and CreateGroup, a group's CreateUser and a user's
// CreateGroup make an account object that is in no collection: its Name, PID
// and (a user's) Password are set until it is appended, after which they are
// fixed (3268; a user's password changes by NewPassword). Appended to a
// workspace's Users or Groups it becomes an account of the workgroup;
// appended to a user's Groups or a group's Users (it, or one of the
// workspace's collections, names an account) it makes the user a member of
// the group. Delete takes an account, or a membership, away. Every change is
// checked by the workgroup against the workspace's user (3033 unless in
// Admins). Password and PID are write-only.
#pragma once

#include <string>

#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/com/WorkspaceObject.h"
#include "engine/security/Secrets.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class UserObject;
class GroupObject;
using UsersCollection = CollectionObject<dao::Users, dao::User, UserObject>;
using GroupsCollection = CollectionObject<dao::Groups, dao::Group, GroupObject>;

// What users and groups share: their workspace, name, PID and whether the
// workgroup has them.
class AccountParts {
 public:
  AccountParts(Ref<WorkspaceObject> workspace, std::string name, bool inWorkgroup)
      : workspace_(std::move(workspace)), name_(std::move(name)), inWorkgroup_(inWorkgroup) {}

  const std::string& ItemName() const { return name_; }
  bool InWorkgroup() const { return inWorkgroup_; }
  void Joined() { inWorkgroup_ = true; }
  WorkspaceObject& Workspace() const { return *workspace_; }
  // 3268 once the workgroup has it.
  void SetName(std::string name);
  void SetPid(std::string pid);
  const std::string& Pid() const { return pid_; }
  // 3219 until the workgroup has it.
  void RequireJoined() const;

 private:
  Ref<WorkspaceObject> workspace_;
  std::string name_;
  std::string pid_;
  bool inWorkgroup_;
};

class UserObject : public ComObject<dao::User> {
 public:
  static constexpr const char* kSource = "DAO.User";

  UserObject(Ref<WorkspaceObject> workspace, std::string name, bool inWorkgroup)
      : parts_(std::move(workspace), std::move(name), inWorkgroup) {}

  const std::string& ItemName() const { return parts_.ItemName(); }
  AccountParts& Parts() { return parts_; }
  const SecretText& Password() const { return password_; }
  // A new user's password (3268 once appended, 3031 when too long).
  void SetPassword(SecretText password);

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT put_PID(BSTR bstr) override;
  HRESULT put_Password(BSTR bstr) override;
  HRESULT get_Groups(dao::Groups** ppgrps) override;
  HRESULT NewPassword(BSTR bstrOld, BSTR bstrNew) override;
  HRESULT CreateGroup(VARIANT Name, VARIANT PID, dao::Group** ppgrp) override;

 protected:
  ~UserObject() override = default;

 private:
  AccountParts parts_;
  SecretText password_;
};

class GroupObject : public ComObject<dao::Group> {
 public:
  static constexpr const char* kSource = "DAO.Group";

  GroupObject(Ref<WorkspaceObject> workspace, std::string name, bool inWorkgroup)
      : parts_(std::move(workspace), std::move(name), inWorkgroup) {}

  const std::string& ItemName() const { return parts_.ItemName(); }
  AccountParts& Parts() { return parts_; }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT put_PID(BSTR bstr) override;
  HRESULT get_Users(dao::Users** ppusrs) override;
  HRESULT CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, dao::User** ppusr) override;

 protected:
  ~GroupObject() override = default;

 private:
  AccountParts parts_;
};

// A new user or group of workspace with what the caller gave of it.
Ref<UserObject> NewUser(WorkspaceObject& workspace, const VARIANT& name, const VARIANT& pid, const VARIANT& password);
Ref<GroupObject> NewGroup(WorkspaceObject& workspace, const VARIANT& name, const VARIANT& pid);
// The workspace's Users and Groups collections.
Ref<UsersCollection> WorkgroupUsers(WorkspaceObject& workspace);
Ref<GroupsCollection> WorkgroupGroups(WorkspaceObject& workspace);

}  // namespace engine
