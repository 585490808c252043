// Users and groups, the security accounts of a workspace. The conventions of
// dao/DDObject.h hold for every member. Passwords go to DAO and nowhere else.
#pragma once

#include <memory>
#include <string_view>

#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

class TDDGroup;

struct DAO_API TDDUserKind {
  static constexpr const char* Message = "Invalid Dao User Interface.";
};
struct DAO_API TDDGroupKind {
  static constexpr const char* Message = "Invalid Dao Group Interface.";
};

class DAO_API TDDUser final : public TDDShell<dao::User, TDDUserKind> {
 public:
  using TDDShell::TDDShell;

  dao::User* DaoUser() const { return Dao(); }

  // Two plain BSTRs, the old password first.
  void NewPassword(std::string_view Old, std::string_view New);
  std::unique_ptr<TDDGroup> CreateGroup(std::string_view Name, std::string_view PID);
};

class DAO_API TDDGroup final : public TDDShell<dao::Group, TDDGroupKind> {
 public:
  using TDDShell::TDDShell;

  dao::Group* DaoGroup() const { return Dao(); }

  std::unique_ptr<TDDUser> CreateUser(std::string_view Name, std::string_view PID, std::string_view Password);
};
