// A statement's tree (Ast.h) written out as SQLite's SQL.
//
// Every name is quoted (QuoteName), every text a quoted literal with its
// quotes doubled, every date the engine's real (days since 1899-12-30);
// parameters are numbered (?1, ?2, ...) and named in `parameters`, never
// spliced. DAO's operators and functions become SQLite's or the functions
// that SetUpConnection (Functions.h) gives a connection.
#pragma once

#include <string>
#include <vector>

#include "engine/sql/Ast.h"

namespace engine::sql {

struct WrittenSql {
  std::string sql;
  // parameters[i] is bound as ?(i+1): the declared ones in their order, then
  // those of WriteOptions::unresolved as the statement first uses them. A
  // declared parameter that the statement never uses after the last one it
  // uses has no slot (sqlite3_bind_parameter_count says how many there are).
  std::vector<std::string> parameters;
};

// What the engine holds a field to where recordsets write it, for the
// values an UPDATE sets (FieldRules.h): each set value is written as
// DaoFieldRule(value, flags, size, 'field'), which stops the statement with
// DAO's number, or, when failing rows are left out, the row is left out by
// DaoFieldRuleHolds(value, flags, size) in the WHERE clause.
struct FieldRule {
  std::string column;
  int flags = 0;  // FieldRuleFlags (FieldRules.h)
  int size = 0;   // a text's most characters; 0: any
  bool operator==(const FieldRule&) const = default;
};

struct WriteOptions {
  // Names that name no field (found when the statement was prepared): read
  // as parameters, as DAO does.
  std::vector<std::string> unresolved;
  // INSERT and UPDATE leave out a row that breaks a key, Required or a
  // rule, and go on (Execute without dbFailOnError, as DAO does).
  bool skipFailingRows = false;
  std::vector<FieldRule> rules;
  // An INSERT into a table whose counter the engine picks (a replicated
  // table's): the counter's name and the SQL of its value, written into
  // an INSERT that names its columns without the counter: counterValue for
  // VALUES (evaluated once a statement), counterRowValue for each row of
  // an INSERT ... SELECT.
  std::string counterColumn;
  std::string counterValue;
  std::string counterRowValue;
};

// Throws DaoException 3085 for a function DAO's SQL does not have, 3075 for
// one called with the wrong number of arguments, 3251 for what SQLite
// cannot be made to do (an UPDATE over an outer join).
WrittenSql WriteSqlite(const Statement& statement, const WriteOptions& options = {});

// An expression alone (a Find's condition), its parameters named in the
// result as a statement's are.
WrittenSql WriteSqliteExpression(const Expr& expr, const WriteOptions& options = {});

// The name of the SQLite index that holds index `index` of table `table`.
std::string SqlIndexName(const std::string& table, const std::string& index);

}  // namespace engine::sql
