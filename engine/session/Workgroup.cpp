/*
 * Keeps one engine's accounts, logins and memberships. Until a workgroup file exists, it answers
 * from a fixed built-in set: the admin user with no password, in the Admins and Users groups.
 * Every public call takes mutex_ and gets the file through File(), which opens it on first use and
 * keeps it in file_. Reads pass create=false so they never make the file. Changes first check
 * their arguments and RequireAdmin, then pass create=true, so the first permitted change creates
 * the file. Password and PID hashes use the cost read from the engine's settings at each call.
 */
#include "engine/session/Workgroup.h"

#include <cstdlib>
#include <filesystem>

#include "engine/security/SealedSecrets.h"
#include "engine/storage/Schema.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxAccountNameLength = 20;
constexpr std::size_t kMinPidLength = 4;
constexpr std::size_t kMaxPidLength = 20;
constexpr std::size_t kMaxPasswordLength = 14;

// With no user data folder, the path is the bare relative name, so it resolves against the current
// directory.
std::string DefaultPath() {
  const fs::path folder = UserDataFolder();
  return folder.empty() ? "System.mdw" : (folder / "System.mdw").string();
}

bool Same(std::string_view a, std::string_view b) { return SameName(a, b); }

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is 0xC3 0xA9 and counts
// as 1.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// DAO's built-in workgroup, as it is before its file exists.
std::optional<WorkgroupFile::Account> BuiltIn(const std::string& name) {
  // Each match returns the constant's spelling, whatever the caller's case, so Existing and the
  // error texts use the stored name. No hash means an empty password.
  if (Same(name, kAdminUser)) return WorkgroupFile::Account{std::string(kAdminUser), false, std::nullopt};
  if (Same(name, kAdminsGroup)) return WorkgroupFile::Account{std::string(kAdminsGroup), true, std::nullopt};
  if (Same(name, kUsersGroup)) return WorkgroupFile::Account{std::string(kUsersGroup), true, std::nullopt};
  return std::nullopt;
}

bool IsBuiltIn(const std::string& name) { return BuiltIn(name).has_value(); }

}  // namespace

Workgroup::Workgroup(std::shared_ptr<WriteBehind> engine) : engine_(std::move(engine)) {}

std::string Workgroup::Path() const { return path_.empty() ? DefaultPath() : path_; }

// Dropping the open file makes the next File() reopen at the new path.
void Workgroup::SetPath(std::string path) {
  std::lock_guard lock(mutex_);
  file_.reset();
  path_ = std::move(path);
}

HashCost Workgroup::Cost() const {
  return HashCostOf(engine_->Settings());
}

WorkgroupFile* Workgroup::File(bool create) {
  // A file opened once stays open until SetPath, even without create.
  if (file_) return &*file_;
  const std::string path = Path();
  std::error_code error;
  // The error_code overload of exists gives false on a filesystem error, so a path that cannot be
  // checked reads as having no file.
  if (!create && !fs::exists(path, error)) return nullptr;
  file_.emplace(path, create);
  return &*file_;
}

bool Workgroup::Matches(const std::optional<WorkgroupFile::Account>& account, const SecretText& password) {
  // An empty password is no secret: it checks without hashing.
  if (account && !account->group && !account->hash && password.Empty()) return true;
  const bool user = account && !account->group;
  // Groups and unknown names still hash a dummy, so every failure costs the same. The final &&
  // user makes them fail whatever VerifyOrDummy returns.
  return VerifyOrDummy(user ? account->hash : std::nullopt, password, Cost()) && user;
}

void Workgroup::Login(const std::string& user, const SecretText& password) {
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    WorkgroupFile* file = File(false);
    ok = Matches(file ? file->Find(user) : BuiltIn(user), password);
  }
  if (ok) {
    throttle_.Succeeded(user);
    return;
  }
  // The delay setting is read at each failure, so a changed loginDelay applies to the next one.
  throttle_.Failed(user, std::chrono::milliseconds(engine_->Settings().loginDelay.load(std::memory_order_relaxed)));
  Throw(dao::errAccountInvalid, user);
}

std::vector<std::string> Workgroup::Names(bool groups) {
  std::lock_guard lock(mutex_);
  if (WorkgroupFile* file = File(false)) return file->Names(groups);
  // The built-in answers match BuiltIn: two groups, one user.
  if (groups) return {std::string(kAdminsGroup), std::string(kUsersGroup)};
  return {std::string(kAdminUser)};
}

std::vector<std::string> Workgroup::GroupsOf(const std::string& user) {
  std::lock_guard lock(mutex_);
  if (WorkgroupFile* file = File(false)) return file->GroupsOf(user);
  if (Same(user, kAdminUser)) return {std::string(kAdminsGroup), std::string(kUsersGroup)};
  return {};
}

std::vector<std::string> Workgroup::UsersOf(const std::string& group) {
  std::lock_guard lock(mutex_);
  if (WorkgroupFile* file = File(false)) return file->UsersOf(group);
  if (Same(group, kAdminsGroup) || Same(group, kUsersGroup)) return {std::string(kAdminUser)};
  return {};
}

std::string Workgroup::Existing(const std::string& name, bool group) {
  std::lock_guard lock(mutex_);
  WorkgroupFile* file = File(false);
  const auto account = file ? file->Find(name) : BuiltIn(name);
  if (!account || account->group != group) Throw(dao::errItemNotFound, name);
  return account->name;
}

void Workgroup::CheckName(const std::string& name) {
  // Refuses control bytes, DEL and the listed punctuation. Bytes of 0x80 and above pass, so UTF-8
  // letters are allowed. For example, "Sales/East" is refused for its '/'.
  const auto bad = [](unsigned char c) {
    return c < 0x20 || c == 0x7F || std::string_view("\"/\\[]:|<>+=;,?*").find(static_cast<char>(c)) !=
                                        std::string_view::npos;
  };
  // The length limit counts code points, not bytes.
  bool refused = name.empty() || name.front() == ' ' || Characters(name) > kMaxAccountNameLength;
  for (const char c : name) refused = refused || bad(static_cast<unsigned char>(c));
  if (refused) Throw(kErrNotAnAccount, name);
}

void Workgroup::CheckPid(const std::string& pid) {
  // PIDs are limited by byte count and allow ASCII letters and digits only, so "ab1" (3 bytes) and
  // "ab-12" are both refused.
  bool refused = pid.size() < kMinPidLength || pid.size() > kMaxPidLength;
  for (const char c : pid)
    refused = refused || !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  if (refused) Throw(kErrInvalidPid);
}

void Workgroup::CheckPassword(const SecretText& password) {
  if (password.Characters() > kMaxPasswordLength || password.View().find('\0') != std::string_view::npos)
    Throw(kErrInvalidPassword, "a password has at most 14 characters, none of them NUL");
}

void Workgroup::RequireAdmin(const std::string& actor) {
  // Takes no lock of its own; every caller already holds mutex_. Without a file, only the built-in
  // admin counts as an administrator.
  WorkgroupFile* file = File(false);
  const bool admin = file ? file->IsMember(actor, kAdminsGroup) : Same(actor, kAdminUser);
  if (!admin) Throw(kErrNoPermission, "only members of Admins change accounts; " + actor + " is none");
}

void Workgroup::AddUser(const std::string& actor, const std::string& name, const std::string& pid,
                        const SecretText& password) {
  // The arguments are checked before locking, so a malformed request never waits for or touches
  // the file.
  CheckName(name);
  CheckPid(pid);
  CheckPassword(password);
  std::lock_guard lock(mutex_);
  // The admin check comes before File(true), so a refused actor never causes the file to be
  // created.
  RequireAdmin(actor);
  WorkgroupFile* file = File(true);
  if (file->Find(name)) Throw(kErrAccountExists, name);
  const std::optional<std::string> hash =
      password.Empty() ? std::nullopt : std::optional<std::string>(HashSecret(password, Cost()));
  // The PID is kept only as a hash made with the same cost as passwords.
  file->Add(name, HashSecret(SecretText(std::string(pid)), Cost()), false, hash);
}

void Workgroup::AddGroup(const std::string& actor, const std::string& name, const std::string& pid) {
  CheckName(name);
  CheckPid(pid);
  std::lock_guard lock(mutex_);
  RequireAdmin(actor);
  File(true)->Add(name, HashSecret(SecretText(std::string(pid)), Cost()), true, std::nullopt);
}

void Workgroup::Remove(const std::string& actor, const std::string& name, bool group) {
  std::lock_guard lock(mutex_);
  RequireAdmin(actor);
  // Built-in names are refused before any lookup, with or without a file.
  if (IsBuiltIn(name)) Throw(dao::errCannotPerform, name + " is a built-in account, which cannot be deleted");
  WorkgroupFile* file = File(false);
  const auto account = file ? file->Find(name) : std::nullopt;
  // With no file, account is empty, so this throws before the file is dereferenced.
  if (!account || account->group != group) Throw(dao::errItemNotFound, name);
  file->Remove(account->name);
}

void Workgroup::AddMember(const std::string& actor, const std::string& user, const std::string& group) {
  std::lock_guard lock(mutex_);
  RequireAdmin(actor);
  WorkgroupFile* file = File(true);
  const auto member = file->Find(user);
  const auto team = file->Find(group);
  if (!member || member->group) Throw(dao::errItemNotFound, user);
  if (!team || !team->group) Throw(dao::errItemNotFound, group);
  // A duplicate membership is refused rather than added twice. The stored spellings of both names
  // are passed on.
  if (file->IsMember(user, group)) Throw(dao::errNameInCollection, member->name + " is in " + team->name);
  file->AddMember(member->name, team->name);
}

void Workgroup::RemoveMember(const std::string& actor, const std::string& user, const std::string& group) {
  std::lock_guard lock(mutex_);
  RequireAdmin(actor);
  WorkgroupFile* file = File(true);
  if (!file->IsMember(user, group)) Throw(dao::errItemNotFound, user + " in " + group);
  file->RemoveMember(user, group);
}

void Workgroup::NewPassword(const std::string& actor, const std::string& user, const SecretText& old,
                            const SecretText& replacement) {
  CheckPassword(replacement);
  std::lock_guard lock(mutex_);
  // Users may change their own password; anyone else needs Admins membership.
  if (!Same(actor, user)) RequireAdmin(actor);
  WorkgroupFile* file = File(false);
  const auto account = file ? file->Find(user) : BuiltIn(user);
  if (!account || account->group) Throw(dao::errItemNotFound, user);
  // The old password goes through Matches, so a wrong one costs the same hashing work as a failed
  // login.
  if (!Matches(account, old)) Throw(kErrInvalidPassword, "the old password of " + account->name + " is not this");
  const std::optional<std::string> hash =
      replacement.Empty() ? std::nullopt : std::optional<std::string>(HashSecret(replacement, Cost()));
  // The lookup used File(false); File(true) here creates the file on the built-in admin's first
  // password change.
  File(true)->SetHash(account->name, hash);
}

HashCost HashCostOf(const EngineSettings& settings) {
  return {static_cast<unsigned long long>(settings.hashOperations.load(std::memory_order_relaxed)),
          static_cast<std::size_t>(settings.hashMemoryKiB.load(std::memory_order_relaxed))};
}

}  // namespace engine
