/*
 * Keeps a workgroup's accounts and memberships in an SQLite file of its own. Each operation runs
 * one statement, or a short transaction, on the connection db_. The constructor opens or makes the
 * file. When the accounts table is missing and create is true, Create lays down the schema, a
 * random identity and the built-in accounts in one immediate transaction. Names are passed as
 * bound parameters and compared without regard to ASCII case through the NOCASE columns. Remove
 * deletes an account's memberships and its row under one savepoint.
 */
#include "engine/security/WorkgroupFile.h"

#include <filesystem>
#include <random>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Users and groups share the accounts table's key, so a name is taken once across both kinds. The
// members key makes each user-group pair appear at most once. IF NOT EXISTS lets Create run over
// tables another program has already made.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS \"MSysDaoWorkgroup\" (\"Id\" TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS \"MSysDaoAccounts\" (\"Name\" TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
    "\"Pid\" TEXT NOT NULL, \"IsGroup\" INTEGER NOT NULL, \"Hash\" TEXT);"
    "CREATE TABLE IF NOT EXISTS \"MSysDaoMembers\" (\"User\" TEXT NOT NULL COLLATE NOCASE, "
    "\"Group\" TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY (\"User\", \"Group\"));";

// The workgroup's identity: 128 random bits as hexadecimal.
std::string NewIdentity() {
  std::random_device source;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // Each draw is printed as eight hexadecimal digits padded with zeros, so a draw of 0x1f adds
    // "0000001f"; the nine bytes leave room for the terminator.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    id += part;
  }
  return id;
}

}  // namespace

WorkgroupFile::WorkgroupFile(const std::string& path, bool create) {
  try {
    if (create) {
      const fs::path folder = fs::path(path).parent_path();
      std::error_code error;
      // The error_code overload reports failure instead of throwing. An empty parent, as for a
      // bare file name, means the current folder, where nothing needs making.
      if (!folder.empty()) fs::create_directories(folder, error);
      if (error) Throw(kErrWorkgroupFile, path + ": its folder cannot be made (" + error.message() + ")");
    }
    // Without create, SQLITE_OPEN_CREATE is absent, so a missing file fails to open instead of
    // being made empty.
    db_ = Connection(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
    // Another connection's lock is waited for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(db_.get(), 5000);
    // SQLite then overwrites deleted content, so removed password hashes do not linger in free
    // pages.
    db_.Exec("PRAGMA secure_delete = ON");
    // The accounts table alone decides whether the file already is a workgroup file.
    Statement tables(db_.get(), "SELECT count(*) FROM sqlite_schema WHERE name = 'MSysDaoAccounts'");
    tables.Step();
    if (tables.Int64(0) == 0) {
      // An existing database that lacks the tables is refused, not given them, unless create is
      // true.
      if (!create) Throw(kErrWorkgroupFile, path + " is no workgroup information file");
      Create();
    }
  } catch (const DaoException& failure) {
    // Errors already numbered as workgroup-file failures pass unchanged. Any other DaoException is
    // renumbered with the path in front, so every open failure reaches the caller under one
    // number.
    if (failure.Number() == kErrWorkgroupFile) throw;
    Throw(kErrWorkgroupFile, path + ": " + failure.Detail());
  }
}

void WorkgroupFile::Create() {
  // The write lock is taken before the identity count is read. Two programs making the same file
  // therefore run one after the other, and the second finds the first's rows.
  db_.Exec("BEGIN IMMEDIATE");
  try {
    db_.Exec(kSchema);
    Statement known(db_.get(), "SELECT count(*) FROM \"MSysDaoWorkgroup\"");
    known.Step();
    if (known.Int64(0) == 0) {  // another program may have made it meanwhile
      Statement id(db_.get(), "INSERT INTO \"MSysDaoWorkgroup\" (\"Id\") VALUES (?1)");
      // Find and the inserts that follow run inside this transaction. The built-in accounts get no
      // hash, which the header defines as the empty password.
      id.Bind(1, NewIdentity());
      id.Run();
      Add(kAdminUser, "admin", false, std::nullopt);
      Add(kAdminsGroup, "Admins", true, std::nullopt);
      Add(kUsersGroup, "Users", true, std::nullopt);
      AddMember(kAdminUser, kAdminsGroup);
      AddMember(kAdminUser, kUsersGroup);
    }
    db_.Exec("COMMIT");
  } catch (...) {
    // The rollback's own result is ignored so that the original exception is the one rethrown.
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::optional<WorkgroupFile::Account> WorkgroupFile::Find(std::string_view name) {
  // NOCASE matching means "ADMIN" finds "admin"; the name returned is the stored spelling.
  Statement find(db_.get(), "SELECT \"Name\", \"IsGroup\", \"Hash\" FROM \"MSysDaoAccounts\" WHERE \"Name\" = ?1");
  find.Bind(1, name);
  if (!find.Step()) return std::nullopt;
  Account account{std::string(find.TextAt(0)), find.Int64(1) != 0, std::nullopt};
  // A NULL Hash stays nullopt, for every group and for a user without a password.
  if (find.Type(2) != SQLITE_NULL) account.hash = std::string(find.TextAt(2));
  return account;
}

// Binds argument to ?1 and collects column 0 of each row as text; no rows give an empty vector.
std::vector<std::string> WorkgroupFile::Column(std::string_view sql, std::string_view argument) {
  Statement query(db_.get(), sql);
  query.Bind(1, argument);
  std::vector<std::string> names;
  while (query.Step()) names.emplace_back(query.TextAt(0));
  return names;
}

std::vector<std::string> WorkgroupFile::Names(bool groups) {
  // ORDER BY rowid gives the order in which the rows were inserted.
  Statement query(db_.get(), "SELECT \"Name\" FROM \"MSysDaoAccounts\" WHERE \"IsGroup\" = ?1 ORDER BY rowid");
  query.Bind(1, std::int64_t{groups ? 1 : 0});
  std::vector<std::string> names;
  while (query.Step()) names.emplace_back(query.TextAt(0));
  return names;
}

std::vector<std::string> WorkgroupFile::GroupsOf(std::string_view user) {
  // The join drops memberships whose group has no account row. It orders groups by the group
  // accounts' rowid, not by when the membership was added.
  return Column("SELECT a.\"Name\" FROM \"MSysDaoMembers\" m JOIN \"MSysDaoAccounts\" a ON a.\"Name\" = m.\"Group\" "
                "WHERE m.\"User\" = ?1 ORDER BY a.rowid",
                user);
}

std::vector<std::string> WorkgroupFile::UsersOf(std::string_view group) {
  // Mirrors GroupsOf: users are ordered by their own accounts' rowid.
  return Column("SELECT a.\"Name\" FROM \"MSysDaoMembers\" m JOIN \"MSysDaoAccounts\" a ON a.\"Name\" = m.\"User\" "
                "WHERE m.\"Group\" = ?1 ORDER BY a.rowid",
                group);
}

bool WorkgroupFile::IsMember(std::string_view user, std::string_view group) {
  Statement query(db_.get(), "SELECT 1 FROM \"MSysDaoMembers\" WHERE \"User\" = ?1 AND \"Group\" = ?2");
  query.Bind(1, user);
  query.Bind(2, group);
  // Step yields true when the pair's row exists; the key allows at most one.
  return query.Step();
}

void WorkgroupFile::Add(std::string_view name, std::string_view pidHash, bool group,
                        const std::optional<std::string>& hash) {
  // Any existing account of either kind, in any spelling of case, raises the account-exists error
  // before SQLite's key constraint would fail.
  if (Find(name)) Throw(kErrAccountExists, std::string(name));
  Statement add(db_.get(),
                "INSERT INTO \"MSysDaoAccounts\" (\"Name\", \"Pid\", \"IsGroup\", \"Hash\") VALUES (?1, ?2, ?3, ?4)");
  add.Bind(1, name);
  add.Bind(2, pidHash);
  add.Bind(3, std::int64_t{group ? 1 : 0});
  if (hash)
    add.Bind(4, *hash);
  else
    add.BindNull(4);
  add.Run();
}

void WorkgroupFile::Remove(std::string_view name) {
  // A savepoint nests inside a transaction already open on the connection; outside one it acts as
  // its own transaction.
  db_.Exec("SAVEPOINT \"RemoveAccount\"");
  try {
    // One parameter matches both columns, so removing a group drops its members' rows and removing
    // a user drops that user's memberships. A name without an account deletes nothing and raises
    // nothing.
    Statement members(db_.get(), "DELETE FROM \"MSysDaoMembers\" WHERE \"User\" = ?1 OR \"Group\" = ?1");
    members.Bind(1, name);
    members.Run();
    Statement account(db_.get(), "DELETE FROM \"MSysDaoAccounts\" WHERE \"Name\" = ?1");
    account.Bind(1, name);
    account.Run();
    db_.Exec("RELEASE \"RemoveAccount\"");
  } catch (...) {
    // Rolling back to the savepoint and then releasing it undoes both deletes and leaves any outer
    // transaction as it was.
    sqlite3_exec(db_.get(), "ROLLBACK TO \"RemoveAccount\"; RELEASE \"RemoveAccount\"", nullptr, nullptr, nullptr);
    throw;
  }
}

void WorkgroupFile::AddMember(std::string_view user, std::string_view group) {
  // OR IGNORE makes adding an existing pair a no-op. Neither name is checked against the accounts
  // here.
  Statement add(db_.get(), "INSERT OR IGNORE INTO \"MSysDaoMembers\" (\"User\", \"Group\") VALUES (?1, ?2)");
  add.Bind(1, user);
  add.Bind(2, group);
  add.Run();
}

void WorkgroupFile::RemoveMember(std::string_view user, std::string_view group) {
  Statement remove(db_.get(), "DELETE FROM \"MSysDaoMembers\" WHERE \"User\" = ?1 AND \"Group\" = ?2");
  remove.Bind(1, user);
  remove.Bind(2, group);
  remove.Run();
}

void WorkgroupFile::SetHash(std::string_view user, const std::optional<std::string>& hash) {
  // IsGroup = 0 limits the update to users. A group's name, or a name without an account, changes
  // no row and raises nothing.
  Statement set(db_.get(), "UPDATE \"MSysDaoAccounts\" SET \"Hash\" = ?2 WHERE \"Name\" = ?1 AND \"IsGroup\" = 0");
  set.Bind(1, user);
  if (hash)
    set.Bind(2, *hash);
  else
    set.BindNull(2);
  set.Run();
}

}  // namespace engine
