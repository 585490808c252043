// WorkgroupFile: the workgroup information file, an SQLite file of its own
// (not a database's): the workgroup's identity, its accounts (users and
// groups share one namespace, names compared without regard to ASCII case)
// with their PIDs and, for users, their passwords' hashes (Secrets.h; no hash
// is the empty password), and who belongs to which group.
//
// A new file is made whole in one transaction with DAO's built-in accounts:
// the user admin (empty password), the groups Admins and Users, admin in
// both. What the accounts mean (who may change them, logins) is
// session/Workgroup.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/Sqlite.h"

namespace engine {

inline constexpr std::string_view kAdminUser = "admin";
inline constexpr std::string_view kAdminsGroup = "Admins";
inline constexpr std::string_view kUsersGroup = "Users";

class WorkgroupFile {
 public:
  // Opens the file at path; makes it (and its folder) when missing and
  // create is true. 3028 when it cannot be opened or is no workgroup file.
  WorkgroupFile(const std::string& path, bool create);

  struct Account {
    std::string name;  // as it was created
    bool group = false;
    std::optional<std::string> hash;  // a user's password hash
  };
  std::optional<Account> Find(std::string_view name);
  // Users' or groups' names, in the order of their creation.
  std::vector<std::string> Names(bool groups);
  std::vector<std::string> GroupsOf(std::string_view user);
  std::vector<std::string> UsersOf(std::string_view group);
  bool IsMember(std::string_view user, std::string_view group);

  // 3390 when an account has the name. pidHash and hash: the Argon2id
  // strings of the account's PID and password (none for a group or an empty
  // password); the PID, which with the name makes the account anew, is never
  // stored itself.
  void Add(std::string_view name, std::string_view pidHash, bool group, const std::optional<std::string>& hash);
  // The account and its memberships.
  void Remove(std::string_view name);
  void AddMember(std::string_view user, std::string_view group);
  void RemoveMember(std::string_view user, std::string_view group);
  void SetHash(std::string_view user, const std::optional<std::string>& hash);

 private:
  void Create();
  std::vector<std::string> Column(std::string_view sql, std::string_view argument);

  Connection db_;
};

}  // namespace engine
