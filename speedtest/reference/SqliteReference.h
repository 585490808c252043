// The reference work through SQLite's C API, with the engine's own pragmas
// (journal_mode=WAL, synchronous=NORMAL): the table "Table1" with a counter
// "IntField" and a text "TextField"; one prepared INSERT stepped per row in
// one transaction; one SELECT stepped forwards, one ordered by the key
// descending stepped "backwards".
//
// Each function throws std::runtime_error with SQLite's message on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace reference {

class SqliteReference {
 public:
  // Creates the file (which must not exist) and the table.
  explicit SqliteReference(const std::string& path);
  SqliteReference(const SqliteReference&) = delete;
  SqliteReference& operator=(const SqliteReference&) = delete;
  ~SqliteReference();

  // Inserts rows 1..count; text(i) gives row i's TextField (UTF-8).
  void Fill(std::int64_t count, const std::function<std::string(std::int64_t)>& text);
  // Steps every row in key order; returns the number of rows seen.
  std::int64_t WalkForward();
  std::int64_t WalkBackward();

 private:
  void Exec(const char* sql);
  std::int64_t Walk(const char* sql);

  sqlite3* db_ = nullptr;
};

}  // namespace reference
