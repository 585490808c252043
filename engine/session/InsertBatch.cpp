#include "engine/session/InsertBatch.h"

#include <limits>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

// Held rows are numbered only while this many more fit below SQLite's
// largest rowid (past it SQLite picks rowids at random).
constexpr std::int64_t kLastNumberedRowid = std::numeric_limits<std::int64_t>::max() - InsertBatch::kRows;

// The INSERT of `rows` rows into the table's fields but the counter.
std::string InsertSql(const TableSchema& table, int counter, int rows) {
  std::string columns, tuple;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (static_cast<int>(i) == counter) continue;
    if (!columns.empty()) {
      columns += ", ";
      tuple += ", ";
    }
    columns += QuoteName(table.fields[i].name);
    tuple += '?';
  }
  if (columns.empty()) return "INSERT INTO " + QuoteName(table.name) + " DEFAULT VALUES";
  std::string sql = "INSERT INTO " + QuoteName(table.name) + "(" + columns + ") VALUES";
  for (int row = 0; row < rows; ++row) sql += (row ? ", (" : " (") + tuple + ")";
  return sql;
}

// A unique index other than the counter's can refuse a row.
bool HasUniqueIndex(const TableSchema& table, int counter) {
  for (const auto& index : table.indexes) {
    if (!index.unique && !index.primary) continue;
    const bool onCounter = counter >= 0 && index.fields.size() == 1 &&
                           SameName(index.fields[0].name, table.fields[static_cast<std::size_t>(counter)].name);
    if (!onCounter) return true;
  }
  return false;
}

bool HasTrigger(sqlite3* db, const std::string& table) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type='trigger' AND tbl_name=?1 COLLATE NOCASE");
  query.Bind(1, table);
  return query.Step();
}

}  // namespace

void InsertBatch::Prepare(const TableSchema& table) {
  Settle();
  Finalize();
  counter_ = table.CounterField();
  columns_ = 0;
  for (std::size_t i = 0; i < table.fields.size(); ++i)
    if (static_cast<int>(i) != counter_) ++columns_;
  one_ = Statement(db_, InsertSql(table, counter_, 1));
  batchable_ = table.catalogued && columns_ > 0 && !HasUniqueIndex(table, counter_) && !HasTrigger(db_, table.name);
  if (batchable_) {
    manySql_ = InsertSql(table, counter_, kRows);
    heldRows_.assign(kRows, std::vector<Value>(table.fields.size()));
  }
  fieldCount_ = table.fields.size();
  table_ = table.name;
}

void InsertBatch::Finalize() {
  one_ = Statement();
  many_ = Statement();
  manySql_.clear();
  heldRows_.clear();
  table_.clear();
  Discard();
}

void InsertBatch::Discard() {
  count_ = 0;
  held_ = false;
}

void InsertBatch::BindRow(sqlite3_stmt* statement, int first, const std::vector<Value>& row) const {
  int index = first;
  for (std::size_t i = 0; i < row.size(); ++i)
    if (static_cast<int>(i) != counter_) BindValue(statement, index++, row[i]);
}

std::int64_t InsertBatch::Insert(const TableSchema& table, std::vector<Value>& row) {
  // The name as it was (the recordset's schema and table_ come from the same
  // catalogue) is one comparison; SameName only when it differs.
  if (table_.empty() || (table_ != table.name && !SameName(table_, table.name)) || row.size() != fieldCount_)
    Prepare(table);
  if (!held_) {
    BindRow(one_.get(), 1, row);
    one_.Run();
    one_.Reset();
    const std::int64_t rowid = sqlite3_last_insert_rowid(db_);
    if (batchable_ && rowid < kLastNumberedRowid) {
      next_ = rowid + 1;
      held_ = true;
    }
    return rowid;
  }
  const int slot = count_;
  heldRows_[static_cast<std::size_t>(slot)].swap(row);
  ++count_;
  const std::int64_t rowid = next_++;
  if (count_ == kRows) {
    try {
      WriteHeld();
    } catch (...) {
      heldRows_[static_cast<std::size_t>(slot)].swap(row);
      throw;
    }
  }
  return rowid;
}

void InsertBatch::Settle() {
  if (count_ > 0) WriteHeld();
  Discard();
}

void InsertBatch::WriteHeld() {
  const int rows = count_;
  count_ = 0;
  try {
    if (rows == kRows) {
      if (!many_) many_ = Statement(db_, manySql_);
      for (int row = 0; row < rows; ++row)
        BindRow(many_.get(), row * columns_ + 1, heldRows_[static_cast<std::size_t>(row)]);
      many_.Run();
      many_.Reset();
    } else {
      for (int row = 0; row < rows; ++row) {
        BindRow(one_.get(), 1, heldRows_[static_cast<std::size_t>(row)]);
        one_.Run();
        one_.Reset();
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
  if (sqlite3_last_insert_rowid(db_) != next_ - 1) {
    Discard();
    Throw(dao::errInvalidOperation, "rows of " + table_ + " were numbered other than foretold");
  }
}

}  // namespace engine
