/*
 * Turns validation rules written in DAO's SQL into SQLite's SQL. ReadRule parses a rule and maps
 * each column to its field's position. The Check functions only write the rule to surface errors.
 * RuleConditions writes columns as prefix-qualified names for a trigger. RowValidator writes
 * columns as numbered parameters and prepares one SELECT per rule. EachRule gives the rules in
 * checking order, so the first broken rule is the one thrown.
 */
#include "engine/session/Validation.h"

#include <functional>

#include "engine/session/DatabaseFile.h"
#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

// The rule read, each column resolved to its field's position (3070 for a
// name it may not use): a field's rule (field >= 0) uses its field alone.
sql::ExprPtr ReadRule(const TableSchema& table, int field, const std::string& rule,
                      const std::function<void(sql::Expr&, int)>& resolve) {
  const FieldDef* own = field >= 0 ? &table.fields[static_cast<std::size_t>(field)] : nullptr;
  sql::ExprPtr condition = own ? sql::ParseRule(rule, own->name) : sql::ParseCondition(rule);
  sql::EachColumn(*condition, [&](sql::Expr& column) {
    // A column counts when it is unqualified or qualified by this table's name. Any other table,
    // an unknown name, or another field in a field's rule throws.
    const bool ours = column.table.empty() || SameName(column.table, table.name);
    const int position = ours ? table.FieldIndex(column.name) : -1;
    if (position < 0 || (own && position != field))
      Throw(kErrFieldUnknown, (column.table.empty() ? "" : column.table + ".") + column.name);
    resolve(column, position);
  });
  return condition;
}

std::string Message(const TableSchema& table, int field) {
  const bool ofField = field >= 0;
  // The ValidationText wins. Only when it is empty is DAO's sentence built: for example, rule '>0'
  // on field Qty of Orders names 'Orders.Qty' and says 'field'.
  const std::string& text = ofField ? table.fields[static_cast<std::size_t>(field)].validationText : table.validationText;
  if (!text.empty()) return text;
  const std::string& rule = ofField ? table.fields[static_cast<std::size_t>(field)].validationRule : table.validationRule;
  const std::string owner =
      ofField ? table.name + "." + table.fields[static_cast<std::size_t>(field)].name : table.name;
  return "One or more values are prohibited by the validation rule '" + rule + "' set for '" + owner +
         "'. Enter a value that the expression for this " + (ofField ? "field" : "table") + " can accept.";
}

// Calls each(field, rule) for the table's rules in the order they are
// checked: the fields' in their order, then the table's (-1).
template <class Each>
void EachRule(const TableSchema& table, Each&& each) {
  for (std::size_t i = 0; i < table.fields.size(); ++i)
    if (!table.fields[i].validationRule.empty()) each(static_cast<int>(i), table.fields[i].validationRule);
  if (!table.validationRule.empty()) each(-1, table.validationRule);
}

unsigned NumberOf(int field) { return field >= 0 ? dao::errFieldValidation : dao::errTableValidation; }

}  // namespace

void CheckFieldRule(const FieldDef& field, const std::string& rule) {
  if (rule.empty()) return;
  // A table holding only this field puts it at position 0, which the rule must name. Writing the
  // expression raises the writer's own errors, and the result is dropped.
  TableSchema alone;
  alone.fields.push_back(field);
  sql::WriteSqliteExpression(*ReadRule(alone, 0, rule, [](sql::Expr&, int) {}));
}

void CheckTableRule(const TableSchema& table, const std::string& rule) {
  if (rule.empty()) return;
  sql::WriteSqliteExpression(*ReadRule(table, -1, rule, [](sql::Expr&, int) {}));
}

std::vector<WrittenRule> RuleConditions(const TableSchema& table, const std::string& prefix,
                                        const std::vector<std::string>* columnsSet) {
  std::vector<WrittenRule> written;
  EachRule(table, [&](int field, const std::string& rule) {
    // With columnsSet, a field's rule is kept only when its field is among the set columns
    // (compared with SameName); the table's rule is always kept.
    if (field >= 0 && columnsSet) {
      bool set = false;
      for (const auto& column : *columnsSet) set = set || SameName(column, table.fields[static_cast<std::size_t>(field)].name);
      if (!set) return;
    }
    const sql::ExprPtr condition = ReadRule(table, field, rule, [&](sql::Expr& column, int position) {
      column.table = prefix;
      column.name = table.fields[static_cast<std::size_t>(position)].name;
    });
    std::string sql = "(";
    sql += sql::WriteSqliteExpression(*condition).sql;
    sql += ") = 0";
    written.push_back({field, NumberOf(field), Message(table, field), std::move(sql)});
  });
  return written;
}

RowValidator::RowValidator(DatabaseFile& file, const TableSchema& table) {
  EachRule(table, [&](int field, const std::string& rule) {
    const sql::ExprPtr condition = ReadRule(table, field, rule, [](sql::Expr& column, int position) {
      // Each column becomes a parameter named by its field's position. For a table rule [A] < [B]
      // with A at 0 and B at 3, the parameters are 0 and 3, and slots becomes {0, 3}: ?1 takes
      // row[0] and ?2 takes row[3].
      column.kind = sql::ExprKind::Parameter;
      column.table.clear();
      column.name = std::to_string(position);
    });
    const sql::WrittenSql written = sql::WriteSqliteExpression(*condition);
    std::string sql = "SELECT (";
    sql += written.sql;
    sql += ") = 0";
    Rule prepared{field, NumberOf(field), Message(table, field), file.PrepareUserSql(sql), {}};
    for (const std::string& name : written.parameters) prepared.slots.push_back(std::stoi(name));
    rules_.push_back(std::move(prepared));
  });
}

bool RowValidator::Breaks(Rule& rule, const std::vector<Value>* row, const Value* only) {
  rule.statement.Reset();
  // With only, every slot takes that one value, which fits a field's rule because it names its own
  // field alone. Otherwise each slot takes the row's value at its field position.
  for (std::size_t slot = 0; slot < rule.slots.size(); ++slot)
    BindValue(rule.statement.get(), static_cast<int>(slot + 1),
              only ? *only : (*row)[static_cast<std::size_t>(rule.slots[slot])]);
  // (rule) = 0 is nonzero only when the rule is false. No row, or a Null result, counts as met, so
  // Null meets the rule.
  const bool breaks = rule.statement.Step() && rule.statement.Type(0) != SQLITE_NULL && rule.statement.Int64(0) != 0;
  rule.statement.Reset();
  return breaks;
}

void RowValidator::Check(const std::vector<Value>& row) {
  for (Rule& rule : rules_)
    if (Breaks(rule, &row, nullptr)) throw DaoException(rule.number, {}, rule.message);
}

void RowValidator::CheckField(int field, const Value& value) {
  // Only rules of the given field match, so the table's rule (field -1) is skipped for any field
  // position.
  for (Rule& rule : rules_)
    if (rule.field == field && Breaks(rule, nullptr, &value)) throw DaoException(rule.number, {}, rule.message);
}

bool RowValidator::HasFieldRule(int field) const {
  for (const Rule& rule : rules_)
    if (rule.field == field) return true;
  return false;
}

}  // namespace engine
