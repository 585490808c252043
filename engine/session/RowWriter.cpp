/*
 * Writes one DatabaseFile's rows for recordsets. Insert goes through a batch that may hold rows,
 * while Update and Delete run prepared statements kept on a per-table WritePlan. Plan finds or
 * builds that plan, deciding from SQLite's own schema whether rows may be held, and Forget settles
 * held rows and discards every plan. Each write starts with EnsureWriting, then reports to the
 * file with Wrote on success or WriteFailed on any exception, which is rethrown.
 */
#include "engine/session/RowWriter.h"

#include <cassert>

#include "engine/replication/Replica.h"
#include "engine/session/DatabaseFile.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

// Whether nothing but the disk can refuse a row of the table, read from
// SQLite's own schema (which other programs may change beside the engine's
// catalogue): the table's SQL is the engine's for its catalogued fields (no
// constraint but the counter's INTEGER PRIMARY KEY), no unique index
// covers anything but the counter alone, and no trigger exists.
bool NothingButTheDiskCanRefuse(sqlite3* db, const TableSchema& table) {
  if (!table.catalogued) return false;
  Statement sql(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?1");
  sql.Bind(1, table.name);
  // The stored SQL must equal CreateTableSql's text exactly; any other text, even a change of
  // spacing, makes the table unbatchable.
  if (!sql.Step() || sql.TextAt(0) != CreateTableSql(table)) return false;
  const int counter = table.CounterField();
  Statement indexes(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\"");
  indexes.Bind(1, table.name);
  Statement columns(db, "SELECT name FROM pragma_index_info(?1)");
  while (indexes.Step()) {
    // One statement is reset and rebound for each unique index instead of being prepared per
    // index.
    columns.Reset();
    columns.Bind(1, indexes.TextAt(0));
    int count = 0;
    bool onCounter = false;
    while (columns.Step()) {
      ++count;
      // An expression column has a NULL name, so the type test keeps it from matching; only the
      // last column counts, which suffices because count must be 1.
      onCounter = counter >= 0 && columns.Type(0) == SQLITE_TEXT &&
                  SameName(columns.TextAt(0), table.fields[static_cast<std::size_t>(counter)].name);
    }
    // A table without a counter fails at its first unique index, while a table with no unique
    // index passes the loop.
    if (count != 1 || !onCounter) return false;
  }
  // Any trigger on the table, its name matched without case, makes the table unbatchable.
  Statement triggers(db, "SELECT 1 FROM sqlite_master WHERE type='trigger' AND tbl_name=?1 COLLATE NOCASE");
  triggers.Bind(1, table.name);
  return !triggers.Step();
}

}  // namespace

WritePlan& RowWriter::Plan(WriteTarget& target) {
  const TableSchema& fields = *target.schema_;
  WritePlan* found = nullptr;
  // Plans match by table name and field count, so a schema of the same table with another number
  // of fields gets a plan of its own.
  for (const auto& plan : plans_)
    if (plan->fields == fields.fields.size() && SameName(plan->table, fields.name)) found = plan.get();
  if (!found) {
    // The table as it is now decides whether rows may be held.
    const TableSchema* current = file_.CachedTable(fields.name);
    if (!current) Throw(dao::errInputTableNotFound, fields.name);
    auto plan = std::make_unique<WritePlan>();
    plan->table = fields.name;
    plan->fields = fields.fields.size();
    // Decided from the cached current table, not the target's schema, and kept until Forget.
    plan->batchable = NothingButTheDiskCanRefuse(db_, *current);
    plan->randomCounter = current->CounterField() >= 0 && replication::Tracked(db_, current->name);
    plan->rowidName = RowidName(fields);
    found = plan.get();
    plans_.push_back(std::move(plan));
  }
  // Forget bumps generation_, so a target stamped here before it carries a generation that no
  // longer matches.
  target.plan_ = found;
  target.generation_ = generation_;
  return *found;
}

void RowWriter::Forget() {
  // Held rows are written before the batch is finalized and the plans are freed; clearing
  // batchPlan_ makes the next Insert call Use again.
  Settle();
  batch_.Finalize();
  batchPlan_ = nullptr;
  plans_.clear();
  ++generation_;
}

void RowWriter::SettleHeld() {
  try {
    batch_.Settle();
  } catch (...) {
    file_.WriteFailed();
    throw;
  }
}

std::int64_t RowWriter::Insert(WriteTarget& target, std::vector<Value>& row) {
  file_.EnsureWriting();
  WritePlan& plan = Resolve(target);
  assert(file_.SchemaCookieHolds());
  std::int64_t rowid = 0;
  try {
    // Use runs only when the plan changes: inserting into A, then B, then A switches twice.
    if (batchPlan_ != &plan) {
      batch_.Use(*target.schema_, plan.batchable, plan.randomCounter);
      batchPlan_ = &plan;
    }
    rowid = batch_.Insert(row);
  } catch (...) {
    file_.WriteFailed();
    throw;
  }
  file_.Wrote();
  return rowid;
}

void RowWriter::Begin() { file_.EnsureWriting(); }

bool RowWriter::Update(WriteTarget& target, std::int64_t rowid, const std::vector<Value>& row) {
  file_.EnsureWriting();
  WritePlan& plan = Resolve(target);
  const TableSchema& table = *target.schema_;
  const int counter = table.CounterField();
  if (!plan.update) {
    std::string sets;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      if (static_cast<int>(i) == counter) continue;
      if (!sets.empty()) sets += ", ";
      // Parameters follow field position and skip the counter's: for fields ID (counter), Name,
      // Age the SET takes parameters 2 and 3, and the rowid takes 4.
      sets += QuoteName(table.fields[i].name) + " = " + Parameter(i + 1);
    }
    // Nothing but the counter: nothing to write, the row stays as it is.
    if (sets.empty()) return true;
    plan.update = file_.Prepare("UPDATE " + QuoteName(table.name) + " SET " + sets + " WHERE " + plan.rowidName +
                                " = " + Parameter(table.fields.size() + 1));
  }
  bool found = false;
  try {
    for (std::size_t i = 0; i < row.size(); ++i)
      if (static_cast<int>(i) != counter) BindValue(plan.update.get(), static_cast<int>(i + 1), row[i]);
    plan.update.Bind(static_cast<int>(table.fields.size() + 1), rowid);
    plan.update.Run();
    // Zero changes means no row has that rowid; this returns false instead of throwing.
    found = sqlite3_changes(db_) != 0;
    plan.update.Reset();
  } catch (...) {
    // Reset on failure too, so the cached statement can run again on the next call.
    plan.update.Reset();
    file_.WriteFailed();
    throw;
  }
  file_.Wrote();
  return found;
}

bool RowWriter::Delete(WriteTarget& target, std::int64_t rowid) {
  file_.EnsureWriting();
  WritePlan& plan = Resolve(target);
  if (!plan.remove)
    plan.remove = file_.Prepare("DELETE FROM " + QuoteName(target.schema_->name) + " WHERE " + plan.rowidName + " = ?1");
  bool found = false;
  try {
    plan.remove.Bind(1, rowid);
    plan.remove.Run();
    found = sqlite3_changes(db_) != 0;
    plan.remove.Reset();
  } catch (...) {
    plan.remove.Reset();
    file_.WriteFailed();
    throw;
  }
  file_.Wrote();
  return found;
}

}  // namespace engine
