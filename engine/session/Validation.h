// Validation rules: a field's ValidationRule (3317 when a value breaks it)
// and a table's (3316), conditions in DAO's SQL (a field's may leave its
// field out: ">0 And <1000", Parser.h ParseRule). Each is read once per
// table definition and written as SQLite's SQL, which SQLite evaluates:
// - for rows that recordsets write, by RowValidator, one prepared
//   statement a rule, its fields bound from the row;
// - for rows that SQL writes, by RowRules' trigger (RuleConditions).
// A rule breaks when it is False; Null meets it, as in DAO. The error's text
// is the ValidationText, or DAO's own words naming the rule. Rows already in
// the table are not checked again when a rule is set.
#pragma once

#include <string>
#include <vector>

#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseFile;

// 3075 for a malformed rule, 3070 for a name that is not the field (a
// field's rule names its field alone) or not one of the table's fields,
// 3085 for a function DAO's SQL lacks.
void CheckFieldRule(const FieldDef& field, const std::string& rule);
void CheckTableRule(const TableSchema& table, const std::string& rule);

// One rule of a table, written for SQLite.
struct WrittenRule {
  int field = -1;  // the field's position; -1 for the table's rule
  unsigned number = 0;
  std::string message;
  std::string condition;  // SQL that is 0 when the row breaks the rule
};

// The table's rules whose fields are written as prefix."field" (prefix
// "NEW" in a trigger); columnsSet, when given, leaves out the fields' rules
// of other fields (an UPDATE checks the fields it sets and the table's rule).
std::vector<WrittenRule> RuleConditions(const TableSchema& table, const std::string& prefix,
                                        const std::vector<std::string>* columnsSet = nullptr);

// The rules of a table, prepared for the rows a recordset writes.
class RowValidator {
 public:
  RowValidator(DatabaseFile& file, const TableSchema& table);

  // Throws the first rule the row breaks: the fields' in their order, then
  // the table's.
  void Check(const std::vector<Value>& row);
  // Throws when value breaks field's own rule (ValidateOnSet).
  void CheckField(int field, const Value& value);
  bool HasFieldRule(int field) const;

 private:
  struct Rule {
    int field;
    unsigned number;
    std::string message;
    Statement statement;     // "SELECT (rule) = 0"
    std::vector<int> slots;  // parameter ?n+1 is field slots[n]
  };
  static bool Breaks(Rule& rule, const std::vector<Value>* row, const Value* only);

  std::vector<Rule> rules_;
};

}  // namespace engine
