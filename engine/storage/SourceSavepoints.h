// The savepoints a linked source (a virtual table's own connection: ODBC's,
// another engine file's) holds for the linking connection's savepoint levels,
// as SQLite's xSavepoint, xRelease and xRollbackTo give them. A table that
// joined the transaction late has none for the levels below its first, and
// SQLite may release or roll back to such a level.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SourceSavepoints {
 public:
  // The source's name of level's savepoint.
  static std::string Name(int level) { return "dao_savepoint_" + std::to_string(level); }

  void Clear() { levels_.clear(); }
  void Opened(int level) { levels_.push_back(level); }
  // Whether the source has a savepoint for level already (SQLite asks each
  // of the source's tables for the same level when they share it).
  bool Has(int level) const { return !levels_.empty() && levels_.back() >= level; }

  // SQLite releases level: the source's savepoint to release (the first at
  // or above level, which takes those after it along); none when it has none.
  std::optional<int> Release(int level) {
    const auto from = std::lower_bound(levels_.begin(), levels_.end(), level);
    if (from == levels_.end()) return std::nullopt;
    const int first = *from;
    levels_.erase(from, levels_.end());
    return first;
  }

  // SQLite rolls back to level: the source's savepoint to roll back to, and
  // whether to release it after (everything the source did came after level,
  // so its first savepoint goes too, as SQLite's does).
  struct Rollback {
    int savepoint;
    bool release;
  };
  std::optional<Rollback> RollbackTo(int level) {
    const auto from = std::lower_bound(levels_.begin(), levels_.end(), level);
    if (from == levels_.end()) return std::nullopt;
    const int first = *from;
    levels_.erase(first == level ? from + 1 : from, levels_.end());
    return Rollback{first, first != level};
  }

 private:
  std::vector<int> levels_;  // ascending
};

}  // namespace engine
