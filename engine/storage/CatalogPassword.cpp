// Catalog's database password: its hash (session/Secrets.h) in
// MSysDaoPassword, a table made by the first password set, so that a new
// file's image and files without a password do not have it.
#include "engine/storage/Catalog.h"

namespace engine {
namespace {

bool PasswordTableExists(sqlite3* db) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoPassword'");
  return query.Step();
}

}  // namespace

std::optional<std::string> Catalog::PasswordHash() const {
  if (!PasswordTableExists(db_)) return std::nullopt;
  Statement query(db_, "SELECT Hash FROM MSysDaoPassword WHERE Hash IS NOT NULL LIMIT 1");
  if (!query.Step()) return std::nullopt;
  return std::string(query.TextAt(0));
}

void Catalog::SetPasswordHash(const std::optional<std::string>& hash) {
  if (!PasswordTableExists(db_)) {
    if (!hash) return;
    Statement(db_, "CREATE TABLE MSysDaoPassword(Hash TEXT NOT NULL)").Run();
  }
  Statement(db_, "DELETE FROM MSysDaoPassword").Run();
  if (!hash) return;
  Statement insert(db_, "INSERT INTO MSysDaoPassword(Hash) VALUES (?1)");
  insert.Bind(1, *hash);
  insert.Run();
}

}  // namespace engine
