/*
 * Builds the SQL of temporary triggers that enforce a table's field and validation rules on the
 * rows SQL statements write, and decodes the failures they raise. RuleFlags marks the checks each
 * field needs, and RowCases turns them, with the validation rules, into CASE branches. RuleCase
 * gives each branch a RAISE that either skips the row or aborts with a marked message, and Trigger
 * wraps the branches in a BEFORE trigger. Broken finds that mark in a SQLite failure. Guard's
 * triggers all share the name kTrigger, so Guard drops any leftover before creating its own.
 */
#include "engine/session/RowRules.h"

#include "engine/session/DatabaseFile.h"
#include "engine/session/Validation.h"
#include "engine/sql/FieldRules.h"
#include "engine/storage/Sqlite.h"

namespace engine {
namespace {

constexpr std::string_view kTrigger = "MSysDaoRowRules";

}  // namespace

namespace {

// Each field's rules (FieldRuleFlags), the counter's none.
std::vector<int> RuleFlags(const TableSchema& table) {
  std::vector<int> flags(table.fields.size(), 0);
  for (const auto& index : table.indexes) {
    // Only fields of primary or required indexes get the key check; other indexes add nothing
    // here.
    if (!index.required && !index.primary) continue;
    for (const auto& key : index.fields)
      if (const int position = table.FieldIndex(key.name); position >= 0)
        flags[static_cast<std::size_t>(position)] |= sql::kRuleKey;
  }
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldDef& field = table.fields[i];
    if (field.required) flags[i] |= sql::kRuleRequired;
    if (IsTextType(field.type) && !field.allowZeroLength) flags[i] |= sql::kRuleNotEmpty;
    if (field.type == dao::dbText) flags[i] |= sql::kRuleMaxLength;
  }
  // Cleared last, so a Required or key flag set above is overridden and the counter is never
  // checked by these rules.
  if (const int counter = table.CounterField(); counter >= 0) flags[static_cast<std::size_t>(counter)] = 0;
  return flags;
}

}  // namespace

namespace {

// " WHEN condition THEN RAISE(...)": the row left out, or the statement
// stopped with the rule's number and what follows it in the message.
std::string RuleCase(const std::string& condition, unsigned number, const std::string& said, bool skipFailingRows) {
  // Example: condition NEW."Qty" IS NULL, number 3314 and said Qty give an ABORT whose text
  // literal is kRuleMark followed by 3314:Qty; with skipFailingRows it is RAISE(IGNORE), which
  // drops only that row and lets the statement go on.
  return " WHEN " + condition + " THEN RAISE(" +
         (skipFailingRows ? std::string("IGNORE")
                          : "ABORT, " + TextLiteral(std::string(sql::kRuleMark) + std::to_string(number) + ":" + said)) +
         ")";
}

std::string Trigger(const TableSchema& table, const char* event, const std::string& cases,
                    std::string_view name = kTrigger) {
  // No cases give empty SQL, which Guard's constructor takes as nothing to create.
  if (cases.empty()) return {};
  // When no WHEN matches, the CASE yields NULL and the row passes; otherwise the first matching
  // branch raises, so cases are checked in the order they were appended.
  return "CREATE TEMP TRIGGER " + QuoteName(name) + " BEFORE " + event + " ON main." + QuoteName(table.name) +
         " BEGIN SELECT CASE" + cases + " END; END";
}

std::string ValidationCases(const TableSchema& table, const std::vector<std::string>* columnsSet, bool skipFailingRows) {
  std::string cases;
  if (!table.HasValidation()) return cases;
  // columnsSet is handed to RuleConditions as given; RowCases passes null for rows whose every
  // field is written.
  for (const WrittenRule& rule : RuleConditions(table, "NEW", columnsSet))
    cases += RuleCase(rule.condition, rule.number, rule.message, skipFailingRows);
  return cases;
}

}  // namespace

std::string RowRules::UpdateTriggerSql(const TableSchema& table, const std::vector<std::string>& columns,
                                       bool skipFailingRows) {
  // An update trigger holds only validation rules; the set columns' field rules come from
  // UpdateRules, checked in the statement's own SQL.
  return Trigger(table, "UPDATE", ValidationCases(table, &columns, skipFailingRows));
}

namespace {

// Every rule of a new row (or of a row whose every field is set).
std::string RowCases(const TableSchema& table, bool skipFailingRows) {
  const std::vector<int> flags = RuleFlags(table);
  std::string cases;
  const auto add = [&](const std::string& condition, unsigned number, const std::string& field) {
    cases += RuleCase(condition, number, field, skipFailingRows);
  };
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldDef& field = table.fields[i];
    const std::string value = "NEW." + QuoteName(field.name);
    if (flags[i] & sql::kRuleRequired) add(value + " IS NULL", dao::errRequiredNull, field.name);
    if (flags[i] & sql::kRuleKey) add(value + " IS NULL", dao::errKeyNull, field.name);
    if (flags[i] & sql::kRuleNotEmpty) add(value + " = ''", dao::errZeroLengthString, field.name);
    // For one field a Required break is found before a key break, and an empty string before an
    // overlong one; with an effective size of 50, the 51st character fails.
    if (flags[i] & sql::kRuleMaxLength)
      add("length(" + value + ") > " + std::to_string(EffectiveSize(field)), dao::errFieldTooSmall, field.name);
  }
  // The validation rules come after every field's checks, so a field rule is reported first when a
  // row breaks both.
  cases += ValidationCases(table, nullptr, skipFailingRows);
  return cases;
}

}  // namespace

std::string RowRules::TriggerSql(const TableSchema& table, bool skipFailingRows) {
  return Trigger(table, "INSERT", RowCases(table, skipFailingRows));
}

std::vector<std::string> RowRules::LinkTriggersSql(const TableSchema& table) {
  // Link triggers never skip rows: a write through the link that breaks a rule always aborts.
  const std::string cases = RowCases(table, false);
  if (cases.empty()) return {};
  // Named for the table: a connection holds those of every table it links.
  return {Trigger(table, "INSERT", cases, "MSysDaoLinkInsertRules " + table.name),
          Trigger(table, "UPDATE", cases, "MSysDaoLinkUpdateRules " + table.name)};
}

std::vector<sql::FieldRule> RowRules::UpdateRules(const TableSchema& table, const std::vector<std::string>& columns) {
  const std::vector<int> flags = RuleFlags(table);
  std::vector<sql::FieldRule> rules;
  for (const auto& column : columns) {
    const int position = table.FieldIndex(column);
    // Unknown columns and fields without rules, the counter among them, add nothing.
    if (position < 0 || flags[static_cast<std::size_t>(position)] == 0) continue;
    rules.push_back({column, flags[static_cast<std::size_t>(position)],
                     EffectiveSize(table.fields[static_cast<std::size_t>(position)])});
  }
  return rules;
}

std::optional<DaoException> RowRules::Broken(const DaoException& failure) {
  const std::string& detail = failure.Detail();
  // Searched rather than tested as a prefix, since SQLite may put text before the raised message;
  // everything from the mark on goes to RaisedFailure.
  const std::size_t at = detail.find(sql::kRuleMark);
  if (at == std::string::npos) return std::nullopt;
  return RaisedFailure(std::string_view(detail).substr(at));
}

RowRules::Guard::Guard(DatabaseFile& file, const std::string& triggerSql) : file_(file) {
  if (triggerSql.empty()) return;
  // Dropping first clears a trigger of the same name left on the connection, so the CREATE does
  // not fail on the name.
  Drop();
  file_.Prepare(triggerSql).Run();
  // Set only after the CREATE ran: a failing CREATE leaves nothing for Release or the destructor
  // to drop.
  made_ = true;
}

void RowRules::Guard::Drop() { file_.Prepare("DROP TRIGGER IF EXISTS temp." + QuoteName(kTrigger)).Run(); }

void RowRules::Guard::Release() {
  // made_ is cleared only after Drop returns; if Drop throws, the destructor tries again.
  if (made_) Drop();
  made_ = false;
}

RowRules::Guard::~Guard() {
  if (!made_) return;
  try {
    Drop();
  } catch (...) {
    // The caller's rollback of the failed statement took the trigger with it.
  }
}

}  // namespace engine
