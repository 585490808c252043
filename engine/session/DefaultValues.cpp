/*
 * Builds, per table, a prepared "SELECT (expression)" statement for each field whose DefaultValue
 * is an expression, and evaluates those statements into a new row. For skips expressions that fail
 * to parse or prepare, or that name a column, parameter or subquery. Fill converts each single
 * result through a VARIANT into its field's type, leaving Null when there is no row or the
 * conversion fails. The object keeps a reference to the table's schema, so that schema must
 * outlive it.
 */
#include "engine/session/DefaultValues.h"

#include "engine/session/DatabaseFile.h"
#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"
#include "platform/ole/OwnedVariant.h"

namespace engine {
namespace {

// Recursive: true when the expression or any argument is a column, parameter or subquery, which
// has no value without a row.
bool NamesAField(const sql::Expr& expr) {
  if (expr.kind == sql::ExprKind::Column || expr.kind == sql::ExprKind::Parameter || expr.query) return true;
  for (const sql::ExprPtr& arg : expr.args)
    if (arg && NamesAField(*arg)) return true;
  return false;
}

}  // namespace

std::unique_ptr<DefaultExpressions> DefaultExpressions::For(DatabaseFile& file, const TableSchema& table) {
  std::unique_ptr<DefaultExpressions> defaults;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldDef& field = table.fields[i];
    if (!IsDefaultExpression(field)) continue;
    std::string_view text = field.defaultValue;
    if (text.front() == '=') text.remove_prefix(1);
    Statement statement;
    try {
      const sql::ExprPtr expression = sql::ParseCondition(text);
      if (NamesAField(*expression)) continue;
      std::string sql = "SELECT (";
      sql += sql::WriteSqliteExpression(*expression).sql;
      sql += ")";
      statement = file.PrepareUserSql(sql);
    } catch (const DaoException&) {
      continue;  // Null, as a literal that does not fit
    }
    // Made only on the first usable field, so For returns null when no field qualifies.
    if (!defaults) defaults.reset(new DefaultExpressions(table));
    defaults->expressions_.push_back({static_cast<int>(i), std::move(statement)});
  }
  return defaults;
}

void DefaultExpressions::Fill(std::vector<Value>& row) {
  for (Expression& expression : expressions_) {
    const FieldDef& field = table_.fields[static_cast<std::size_t>(expression.field)];
    Value& value = row[static_cast<std::size_t>(expression.field)];
    value.SetNull();
    expression.statement.Reset();
    if (expression.statement.Step()) {
      // The value as SQLite gave it, then as the field's type takes it.
      const ValueView result = ViewOfColumn(expression.statement.get(), 0);
      // Text is handed over as dbMemo, Blob as dbLongBinary, and anything else as dbDouble; an
      // integer 5 thus reaches ToValue as the double 5.
      FieldDef as;
      as.type = result.kind == Value::Kind::Text ? dao::dbMemo
                : result.kind == Value::Kind::Blob ? dao::dbLongBinary
                                                   : dao::dbDouble;
      VARIANT given;
      ToVariant(result, as, &given);
      const OwnedVariant owned = OwnedVariant::Adopt(given);
      try {
        ToValue(owned.get(), field, &value);
      } catch (const DaoException&) {
        value.SetNull();
      }
    }
    // Resetting after the step means the statement keeps no read of the connection between
    // AddNews.
    expression.statement.Reset();
  }
}

}  // namespace engine
