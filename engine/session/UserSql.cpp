#include "engine/session/UserSql.h"

#include <algorithm>

#include "engine/session/DatabaseFile.h"
#include "engine/sql/Parser.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"

namespace engine {
namespace {

// What follows "prefix" in SQLite's message, or nothing.
std::optional<std::string> AfterPrefix(const std::string& message, std::string_view prefix) {
  const std::size_t at = message.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  return message.substr(at + prefix.size());
}

[[noreturn]] void ThrowTooFewParameters(std::size_t missing) {
  Throw(dao::errTooFewParameters, "Expected " + std::to_string(missing) + ".");
}

// Binds statement's slots from arguments by the names of written; the
// values go into *bound first (the statement binds texts without a copy),
// and are kept there.
void BindNamed(sqlite3_stmt* statement, const std::vector<std::string>& names, const UserSql::Arguments& arguments,
               std::vector<Value>* bound) {
  sqlite3_clear_bindings(statement);
  const int slots = std::min(sqlite3_bind_parameter_count(statement), static_cast<int>(names.size()));
  // Every value first, then the bindings: *bound does not move after.
  bound->assign(static_cast<std::size_t>(slots), Value());
  std::size_t missing = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const std::string& name = names[static_cast<std::size_t>(slot)];
    bool given = false;
    for (const auto& [argument, value] : arguments)
      if (SameName(argument, name)) {
        (*bound)[static_cast<std::size_t>(slot)] = value;
        given = true;
      }
    if (!given) ++missing;
  }
  if (missing > 0) ThrowTooFewParameters(missing);
  for (int slot = 0; slot < slots; ++slot) BindValue(statement, slot + 1, (*bound)[static_cast<std::size_t>(slot)]);
}

}  // namespace

UserSql::UserSql(std::string_view text) : text_(text), tree_(sql::Parse(text)) {}

void UserSql::Prepare(DatabaseFile& file, bool skipFailingRows, std::vector<sql::FieldRule> rules,
                      const std::string& counterColumn, const std::string& counterValue,
                      const std::string& counterRowValue) {
  if (statement_ && preparedOn_ == &file && preparedSchema_ == file.CurrentSchemaGeneration() &&
      options_.skipFailingRows == skipFailingRows && options_.rules == rules &&
      options_.counterColumn == counterColumn && options_.counterValue == counterValue &&
      options_.counterRowValue == counterRowValue)
    return;
  statement_ = Statement();
  preparedOn_ = nullptr;
  options_.skipFailingRows = skipFailingRows;
  options_.rules = std::move(rules);
  options_.counterColumn = counterColumn;
  options_.counterValue = counterValue;
  options_.counterRowValue = counterRowValue;
  // Each round finds one more unresolved name; a statement has no more
  // names than words.
  for (;;) {
    written_ = sql::WriteSqlite(tree_, options_);
    try {
      statement_ = file.PrepareUserSql(written_.sql);
      break;
    } catch (const DaoException& failure) {
      const std::string& message = failure.Detail();
      if (auto column = AfterPrefix(message, "no such column: ")) {
        // t.f that names no field: DAO would ask for it; one unknown
        // table-qualified name is one parameter too few.
        if (column->find('.') != std::string::npos) ThrowTooFewParameters(1);
        for (const std::string& known : options_.unresolved)
          if (SameName(known, *column)) throw;  // no progress: SQLite's own failure stands
        options_.unresolved.push_back(*column);
        continue;
      }
      if (auto table = AfterPrefix(message, "no such table: ")) Throw(dao::errInputTableNotFound, *table);
      if (auto table = AfterPrefix(message, "table ")) {
        if (message.find("already exists") != std::string::npos)
          Throw(dao::errTableExists, table->substr(0, table->find(' ')));
      }
      throw;
    }
  }
  preparedOn_ = &file;
  preparedSchema_ = file.SchemaGeneration();
}

std::vector<UserSql::Parameter> UserSql::Parameters() const {
  std::vector<Parameter> parameters;
  for (const auto& declared : tree_.parameters) parameters.push_back({declared.name, declared.type});
  for (const auto& name : options_.unresolved) parameters.push_back({name, 0});
  return parameters;
}

Statement& UserSql::Bind(const Arguments& arguments) {
  if (!statement_) Throw(dao::errInvalidOperation, "the statement is not prepared");
  statement_.Reset();
  BindNamed(statement_.get(), written_.parameters, arguments, &bound_);
  return statement_;
}

Statement UserSql::TakeBound(const Arguments& arguments, std::vector<Value>* bindings) {
  Bind(arguments);
  // A vector's move keeps its elements where they are: the bindings stay good.
  *bindings = std::move(bound_);
  bound_.clear();
  preparedOn_ = nullptr;
  return std::move(statement_);
}

Statement UserSql::PrepareVariant(DatabaseFile& file, const std::function<void(sql::Statement&)>& change,
                                  std::string_view tail, const Arguments& arguments,
                                  std::vector<Value>* bindings) const {
  sql::Statement tree = sql::Parse(text_);
  change(tree);
  sql::WriteOptions options;
  options.unresolved = options_.unresolved;
  sql::WrittenSql written = sql::WriteSqlite(tree, options);
  written.sql.append(tail);
  Statement statement = file.PrepareUserSql(written.sql);
  BindNamed(statement.get(), written.parameters, arguments, bindings);
  return statement;
}

}  // namespace engine
