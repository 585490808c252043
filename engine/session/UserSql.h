// DAO SQL that a caller handed over (Execute, OpenRecordset on SQL, a query
// definition), read once and prepared on a connection.
//
// Names: the statement is written for SQLite (sql/SqliteWriter.h) and
// prepared; a name that SQLite finds no column for is read as a parameter,
// as DAO reads an unresolved name, and the statement is written again. A
// table that is none gives 3078; the engine's own tables 3112
// (DatabaseFile::PrepareUserSql).
//
// Parameters: the declared ones (PARAMETERS ...;) in their order, then the
// unresolved names in the order the statement first uses them. Arguments
// are bound by name (without regard to case), never written into the text;
// a parameter left without one gives 3061 "Too few parameters. Expected n.".
//
// A prepared statement belongs to the connection it was prepared on and is
// prepared again when asked for on another, or after the file's schema
// changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sql/Ast.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseFile;

class UserSql {
 public:
  struct Parameter {
    std::string name;
    std::int16_t type = 0;  // declared dao::db... type; 0 when undeclared
  };
  using Arguments = std::vector<std::pair<std::string, Value>>;

  // Reads text: syntax errors throw with DAO's numbers (sql/Parser.h).
  explicit UserSql(std::string_view text);

  // The text as the caller gave it.
  const std::string& Text() const { return text_; }
  const sql::Statement& Tree() const { return tree_; }
  sql::Statement& Tree() { return tree_; }

  // Writes and prepares the statement on file (again only when needed).
  // skipFailingRows, rules, counterColumn and counterValue: see
  // sql::WriteOptions.
  void Prepare(DatabaseFile& file, bool skipFailingRows = false, std::vector<sql::FieldRule> rules = {},
               const std::string& counterColumn = {}, const std::string& counterValue = {},
               const std::string& counterRowValue = {});
  // Prepare first.
  std::vector<Parameter> Parameters() const;
  // The prepared statement, not stepped (Prepare first): to read its
  // columns.
  sqlite3_stmt* Prepared() const { return statement_.get(); }
  // The prepared statement, reset, with every parameter bound from
  // arguments (copied: the statement binds texts without a copy of its own,
  // and the copies live here until the next Bind); 3061 when one has none.
  Statement& Bind(const Arguments& arguments);
  // Bind, handing the statement over (a recordset keeps it while it reads),
  // bound with copies of the values that it keeps (bindings: hold them as
  // long as the statement); the next Prepare prepares it again.
  Statement TakeBound(const Arguments& arguments, std::vector<Value>* bindings);
  // A statement made from this one (its tree read again from the text and
  // changed by `change`), written as Prepare wrote this one (its unresolved
  // names stay parameters) with `tail` added to the text, prepared on file
  // and bound from arguments as Bind binds, the values kept in *bindings.
  // Slots past this statement's parameters (a tail's ?n) are left unbound.
  // Prepare first.
  Statement PrepareVariant(DatabaseFile& file, const std::function<void(sql::Statement&)>& change,
                           std::string_view tail, const Arguments& arguments, std::vector<Value>* bindings) const;

 private:
  std::string text_;
  sql::Statement tree_;
  sql::WriteOptions options_;
  sql::WrittenSql written_;
  Statement statement_;
  std::vector<Value> bound_;  // the values statement_ is bound to
  const DatabaseFile* preparedOn_ = nullptr;
  std::uint64_t preparedSchema_ = 0;
};

}  // namespace engine
