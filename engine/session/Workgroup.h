// Workgroup: one engine's accounts and logins, over the workgroup
// information file (storage/WorkgroupFile.h) named by SystemDB.
//
// The file is made only by the first change of an account or password; until
// then the workgroup is DAO's built-in one (admin with an empty password, in
// Admins and Users), read without touching the disk, so that the default
// workspace costs nothing. Once it exists, logins are checked against it.
//
// A login that fails (an unknown user, a group's name, a wrong password) is
// 3029 after the same hashing work (Secrets.h: VerifyOrDummy) and the same
// growing delay (LoginThrottle.h) whichever it was. An empty password is kept
// as no hash, and checks without hashing.
//
// Changes of accounts are the Admins group's members' (3033 for others); a
// user may change its own password. Names are 1 to 20 characters without
// control characters, a leading space or any of " / \ [ ] : | < > + = ; , ?
// * (3030); PIDs 4 to 20 letters and digits (3304); passwords at most 14
// characters (3031); a name that any account has is 3390.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/security/LoginThrottle.h"
#include "engine/security/Secrets.h"
#include "engine/session/WriteBehind.h"
#include "engine/security/WorkgroupFile.h"

namespace engine {

class Workgroup {
 public:
  explicit Workgroup(std::shared_ptr<WriteBehind> engine);

  // SystemDB: $XDG_DATA_HOME/tempix/System.mdw unless set (or below
  // $HOME/.local/share when XDG_DATA_HOME is unset or not absolute).
  std::string Path() const;
  void SetPath(std::string path);

  // 3029 unless password is user's.
  void Login(const std::string& user, const SecretText& password);

  std::vector<std::string> Names(bool groups);
  std::vector<std::string> GroupsOf(const std::string& user);
  std::vector<std::string> UsersOf(const std::string& group);
  // The account's name as created (3265 when there is none, or it is not of
  // that kind).
  std::string Existing(const std::string& name, bool group);

  // Checks of a new account's parts, before it is appended.
  static void CheckName(const std::string& name);
  static void CheckPid(const std::string& pid);
  static void CheckPassword(const SecretText& password);

  void AddUser(const std::string& actor, const std::string& name, const std::string& pid,
               const SecretText& password);
  void AddGroup(const std::string& actor, const std::string& name, const std::string& pid);
  void Remove(const std::string& actor, const std::string& name, bool group);
  void AddMember(const std::string& actor, const std::string& user, const std::string& group);
  void RemoveMember(const std::string& actor, const std::string& user, const std::string& group);
  void NewPassword(const std::string& actor, const std::string& user, const SecretText& old,
                   const SecretText& replacement);

 private:
  HashCost Cost() const;
  // The file, when it exists or create asks for it (null otherwise).
  WorkgroupFile* File(bool create);
  void RequireAdmin(const std::string& actor);
  bool Matches(const std::optional<WorkgroupFile::Account>& account, const SecretText& password);

  std::shared_ptr<WriteBehind> engine_;
  std::mutex mutex_;
  std::string path_;  // empty: the default
  std::optional<WorkgroupFile> file_;
  LoginThrottle throttle_;
};

// The cost of hashing that an engine's settings give.
HashCost HashCostOf(const EngineSettings& settings);

}  // namespace engine
