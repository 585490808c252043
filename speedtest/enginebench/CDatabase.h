// The C API side of the engine's benchmarks: one SQLite connection to a
// file made by the engine, with the engine's journal settings, failing by
// exception.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace enginebench {

class CDatabase {
 public:
  explicit CDatabase(const std::string& path);
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;
  ~CDatabase();

  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  [[noreturn]] void Fail();
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace enginebench
