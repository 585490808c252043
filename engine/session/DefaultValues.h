// DefaultValue expressions ("=Now()", FieldValue.h IsDefaultExpression):
// each read once per table definition, written as SQLite's SQL and
// prepared, and evaluated at each AddNew into the new row. An expression
// that cannot be read, names a field or calls a function DAO's SQL lacks
// gives Null, as a literal that does not fit its field does.
#pragma once

#include <memory>
#include <vector>

#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseFile;

class DefaultExpressions {
 public:
  // Null when no field of table has an expression for its DefaultValue.
  static std::unique_ptr<DefaultExpressions> For(DatabaseFile& file, const TableSchema& table);

  // Puts each expression's value, converted to its field's type (Null when
  // it cannot be), into row.
  void Fill(std::vector<Value>& row);

 private:
  struct Expression {
    int field;
    Statement statement;  // "SELECT (expression)"
  };
  explicit DefaultExpressions(const TableSchema& table) : table_(table) {}

  const TableSchema& table_;
  std::vector<Expression> expressions_;
};

}  // namespace engine
