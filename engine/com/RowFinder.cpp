#include "engine/com/RowFinder.h"

#include <functional>
#include <limits>
#include <memory>

#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

// The recordset's field that a column reference names: its own name, or
// the recordset's (or table's) name before it; 3070 for none.
int FieldOf(const sql::Expr& column, const TableSchema& fields, const TableSchema* table) {
  const bool ours = column.table.empty() || SameName(column.table, fields.name) ||
                    (table && SameName(column.table, table->name));
  const int field = ours ? fields.FieldIndex(column.name) : -1;
  if (field < 0)
    Throw(kErrFieldUnknown, (column.table.empty() ? "" : column.table + ".") + column.name);
  return field;
}

constexpr std::int64_t kHighestRowid = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLowestRowid = std::numeric_limits<std::int64_t>::min();

}  // namespace

RowFinder::RowFinder(DatabaseFile& file, const TableSchema& fields, const std::string& criteria, Base base)
    : file_(file), criteria_(criteria) {
  // By rowid when every field named is a column of the dynaset's table.
  if (base.table) {
    const std::string rowid = RowidName(*base.table);
    sql::ExprPtr condition = sql::ParseCondition(criteria);
    bool columnsOnly = !rowid.empty();
    sql::EachColumn(*condition, [&](sql::Expr& column) {
      const int field = FieldOf(column, fields, base.table);
      const int own = base.baseField->empty() ? field : (*base.baseField)[static_cast<std::size_t>(field)];
      if (own < 0) {
        columnsOnly = false;
        return;
      }
      column.table.clear();
      column.name = base.table->fields[static_cast<std::size_t>(own)].name;
    });
    if (columnsOnly) {
      const sql::WrittenSql written = sql::WriteSqliteExpression(*condition);
      if (written.parameters.empty()) {
        wholeRows_ = base.baseField->empty();
        const std::string from =
            "SELECT " + rowid + (wholeRows_ ? ", *" : "") + " FROM " + QuoteName(base.table->name) + " WHERE ";
        byRowidForward_ = file_.PrepareUserSql(from + rowid + " >= ?1 AND (" + written.sql + ") ORDER BY " + rowid);
        byRowidBackward_ =
            file_.PrepareUserSql(from + rowid + " <= ?1 AND (" + written.sql + ") ORDER BY " + rowid + " DESC");
      }
    }
  }
  // Row by row (also for a dynaset whose keys are not in rowid order): each
  // field named becomes a parameter.
  sql::ExprPtr condition = sql::ParseCondition(criteria);
  sql::EachColumn(*condition, [&](sql::Expr& column) {
    const int field = FieldOf(column, fields, base.table);
    column.kind = sql::ExprKind::Parameter;
    column.table.clear();
    column.name = std::to_string(field);
  });
  const sql::WrittenSql written = sql::WriteSqliteExpression(*condition);
  for (const std::string& name : written.parameters) slotField_.push_back(std::stoi(name));
  statement_ = file_.PrepareUserSql("SELECT (" + written.sql + ")");
}

std::optional<std::int64_t> RowFinder::NextRowid(std::int64_t from, bool forward) {
  Statement& statement = forward ? byRowidForward_ : byRowidBackward_;
  const int way = forward ? 0 : 1;
  // The other direction's statement is left on no row.
  (forward ? byRowidBackward_ : byRowidForward_).Reset();
  next_[1 - way].reset();
  file_.BeginRead();
  // Where the last search stopped, the next goes on stepping (as a SELECT
  // walks its matches); anywhere else it searches from `from`.
  const bool goOn = next_[way] && *next_[way] == from && sqlite3_stmt_busy(statement.get());
  if (!goOn) {
    statement.Reset();
    statement.Bind(1, from);
  }
  next_[way].reset();
  if (!statement.Step()) {
    statement.Reset();
    return std::nullopt;
  }
  const std::int64_t found = statement.Int64(0);
  if (found != (forward ? kHighestRowid : kLowestRowid)) next_[way] = forward ? found + 1 : found - 1;
  return found;
}

void RowFinder::BindView(int slot, const ValueView& value) {
  switch (value.kind) {
    case Value::Kind::Null: statement_.BindNull(slot); return;
    case Value::Kind::Integer: statement_.Bind(slot, value.integer); return;
    case Value::Kind::Real: statement_.Bind(slot, value.real); return;
    case Value::Kind::Text: statement_.Bind(slot, value.bytes); return;
    case Value::Kind::Blob:
      statement_.BindBlob(slot, value.bytes.data(), static_cast<int>(value.bytes.size()));
      return;
  }
}

bool RowFinder::Met() {
  const bool met = statement_.Step() && statement_.Type(0) != SQLITE_NULL && statement_.Double(0) != 0;
  statement_.Reset();
  return met;
}

}  // namespace engine
