/*
 * Writes rows added to one table at a time. Use prepares a one-row INSERT and, for a batchable
 * table, the pieces of multi-row INSERTs. The first row is inserted at once, and its rowid tells
 * the numbers of the rows held after it. A full batch, or Settle, writes the held rows in
 * power-of-two chunks; after a DaoException, WriteAlone writes the rest one by one under their
 * given rowids. Settle must run before any other statement of the connection.
 */
#include "engine/session/InsertBatch.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "engine/replication/ReplicaTables.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

// Held rows are numbered only while this many more fit below SQLite's
// largest rowid (past it SQLite picks rowids at random).
constexpr std::int64_t kLastNumberedRowid = std::numeric_limits<std::int64_t>::max() - InsertBatch::kMaxRows;

// An INSERT into the table's fields but the counter, with rowidName the
// rowid first: "INSERT INTO t(fields) VALUES" and one row's "(?, ?)".
struct InsertParts {
  std::string prefix, tuple;
};

InsertParts InsertSqlParts(const TableSchema& table, int counter, const std::string& rowidName = {}) {
  // With rowidName, the rowid is the first column and the first "?", so the alone statement binds
  // it at parameter 1 and the fields from 2.
  std::string columns = rowidName, tuple = rowidName.empty() ? "" : "?";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (static_cast<int>(i) == counter) continue;
    if (!columns.empty()) {
      columns += ", ";
      tuple += ", ";
    }
    columns += QuoteName(table.fields[i].name);
    tuple += '?';
  }
  // A table whose only field is the counter has no tuple; InsertSql then gives this prefix
  // unchanged.
  if (columns.empty()) return {"INSERT INTO " + QuoteName(table.name) + " DEFAULT VALUES", {}};
  return {"INSERT INTO " + QuoteName(table.name) + "(" + columns + ") VALUES", "(" + tuple + ")"};
}

// The INSERT of `rows` rows.
std::string InsertSql(const InsertParts& parts, int rows) {
  if (parts.tuple.empty()) return parts.prefix;
  std::string sql;
  sql.reserve(parts.prefix.size() + static_cast<std::size_t>(rows) * (parts.tuple.size() + 2));
  sql = parts.prefix;
  for (int row = 0; row < rows; ++row) {
    // With tuple "(?, ?)" and rows 2 this gives "... VALUES (?, ?), (?, ?)".
    sql += row ? ", " : " ";
    sql += parts.tuple;
  }
  return sql;
}

}  // namespace

void InsertBatch::Use(const TableSchema& table, bool batchable, bool randomCounter) {
  // Settle comes before Finalize, since Finalize discards held rows unwritten.
  Settle();
  Finalize();
  counter_ = table.CounterField();
  written_.clear();
  for (std::size_t i = 0; i < table.fields.size(); ++i)
    if (static_cast<int>(i) != counter_) written_.push_back(static_cast<int>(i));
  columns_ = static_cast<int>(written_.size());
  const InsertParts parts = InsertSqlParts(table, counter_);
  if (randomCounter && counter_ >= 0) {
    // The counter's value is picked with the row (never held).
    const std::string quoted = QuoteName(table.name);
    std::string columns = QuoteName(table.fields[static_cast<std::size_t>(counter_)].name);
    std::string values = replication::RandomCounterSql(quoted);
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      if (static_cast<int>(i) == counter_) continue;
      columns += ", " + QuoteName(table.fields[i].name);
      values += ", ?";
    }
    one_ = Statement(db_, "INSERT INTO " + quoted + "(" + columns + ") VALUES (" + values + ")");
    // A random counter's rowid cannot be foretold, so no row is held.
    batchable = false;
  } else {
    one_ = Statement(db_, InsertSql(parts, 1));
  }
  // DEFAULT VALUES takes no tuple, so a table with no written field is never batched.
  batchable_ = batchable && columns_ > 0;
  if (batchable_) {
    // As many rows as fit SQLite's limit of parameters, a power of two.
    const int parameters = std::max(1, sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    // With a limit of 32766 parameters: 10 columns give 3276, clamped to 256; 200 columns give
    // 163, floored to 128; more than 32766 columns give 0, clamped to 1.
    rows_ = static_cast<int>(std::bit_floor(static_cast<unsigned>(std::clamp(parameters / columns_, 1, kMaxRows))));
    prefix_ = parts.prefix;
    tuple_ = parts.tuple;
    // One entry per power of two up to rows_: rows_ 256 gives 9 entries, for 1 to 256 rows.
    chunks_.resize(static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(rows_))) + 1);
    aloneSql_ = InsertSql(InsertSqlParts(table, counter_, RowidName(table)), 1);
    heldRows_.assign(static_cast<std::size_t>(rows_), std::vector<Value>(table.fields.size()));
  }
  table_ = table.name;
}

void InsertBatch::Finalize() {
  one_ = Statement();
  chunks_.clear();
  alone_ = Statement();
  prefix_.clear();
  tuple_.clear();
  aloneSql_.clear();
  rows_ = 0;
  heldRows_.clear();
  table_.clear();
  Discard();
}

void InsertBatch::Discard() {
  count_ = 0;
  held_ = false;
}

std::int64_t InsertBatch::InsertOther(std::vector<Value>& row) {
  if (!held_) {
    BindRow(one_.get(), 1, row);
    one_.Run();
    one_.Reset();
    const std::int64_t rowid = sqlite3_last_insert_rowid(db_);
    // Holding starts only while rows_ more numbers fit below the largest rowid, so SQLite keeps
    // numbering by largest plus one.
    if (batchable_ && rowid < kLastNumberedRowid) {
      next_ = rowid + 1;
      held_ = true;
    }
    return rowid;
  }
  // Only the row that fills the batch reaches here while held, since the inline Insert takes the
  // others.
  const int slot = count_;
  heldRows_[static_cast<std::size_t>(slot)].swap(row);
  ++count_;
  const std::int64_t rowid = next_++;
  if (count_ == rows_) {
    try {
      WriteHeld();
    } catch (...) {
      // Swapping back leaves row as it came when the batch could not be written.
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
  // count_ is cleared first, so a failure never leaves the same rows to be written again.
  count_ = 0;
  int written = 0;
  try {
    // The largest chunks first: 256 rows at once when full, else 128,
    // 64, ... as the count's bits say.
    while (written < rows) {
      // 100 held rows are written as chunks of 64, 32 and 4.
      const int chunk = static_cast<int>(std::bit_floor(static_cast<unsigned>(rows - written)));
      WriteChunk(written, chunk);
      written += chunk;
    }
  } catch (const DaoException& failure) {
    // Chunks before written are in; the rest go one by one from there.
    WriteAlone(written, rows, failure);
    return;
  } catch (...) {
    Discard();
    throw;
  }
  // The last held row was foretold the rowid next_ - 1.
  if (sqlite3_last_insert_rowid(db_) != next_ - 1) {
    Discard();
    Throw(dao::errInvalidOperation, "rows of " + table_ + " were numbered other than foretold");
  }
}

void InsertBatch::WriteChunk(int from, int rows) {
  if (rows == 1) {
    BindRow(one_.get(), 1, heldRows_[static_cast<std::size_t>(from)]);
    one_.Run();
    one_.Reset();
    return;
  }
  // A chunk of 64 rows uses chunks_[6].
  Statement& chunk = chunks_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(rows)))];
  if (!chunk) chunk = Statement(db_, InsertSql({prefix_, tuple_}, rows));
  int parameter = 1;
  for (int row = 0; row < rows; ++row)
    parameter = BindRow(chunk.get(), parameter, heldRows_[static_cast<std::size_t>(from + row)]);
  chunk.Run();
  chunk.Reset();
}

void InsertBatch::WriteAlone(int from, int rows, const DaoException& failure) {
  // With next_ 1101 after 100 held rows, the first was given 1001, and row k gets 1001 + k.
  const std::int64_t firstRowid = next_ - rows;
  Discard();
  // SQLite undid the failed statement; when it rolled the whole transaction
  // back, nothing of the batch can be kept.
  if (sqlite3_get_autocommit(db_)) throw failure;
  int refused = 0;
  std::optional<DaoException> first;
  for (int row = from; row < rows; ++row) {
    try {
      if (!alone_) alone_ = Statement(db_, aloneSql_);
      alone_.Bind(1, firstRowid + row);
      BindRow(alone_.get(), 2, heldRows_[static_cast<std::size_t>(row)]);
      alone_.Run();
      alone_.Reset();
    } catch (const DaoException& refusal) {
      ++refused;
      if (!first) first = refusal;
      if (sqlite3_get_autocommit(db_)) {
        // The transaction went with it, and every row of it.
        refused = rows;
        break;
      }
    }
  }
  if (!first) return;
  // The first refusal's number and subject are kept, its detail told how many rows were lost.
  throw DaoException(first->Number(),
                     first->Detail() + "; " + std::to_string(refused) + " of " + std::to_string(rows) +
                         " rows added to " + table_ + " could not be written",
                     first->Subject());
}

}  // namespace engine
