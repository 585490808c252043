// The tree of one DAO SQL statement, as the parser (Parser.h) reads it and
// the writer (SqliteWriter.h) writes it out. Each node owns its children
// (unique_ptr, vectors of values); nothing points back up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/storage/Schema.h"

namespace engine::sql {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind : std::uint8_t {
  Null,
  Number,     // text: the literal as written (digits, '.', exponent)
  Text,       // text: the value
  Date,       // number: days since 1899-12-30 (the engine's Date)
  Boolean,    // boolean
  Column,     // table (may be empty) and name
  Parameter,  // name: a declared or unresolved name, bound at run time
  Unary,      // op, args[0]
  Binary,     // op, args[0], args[1]
  Like,       // args[0] Like args[1]; negated
  Between,    // args[0] Between args[1] And args[2]; negated
  InList,     // args[0] In (args[1..]); negated
  InQuery,    // args[0] In (query); negated
  Exists,     // Exists (query)
  Quantified, // args[0] op Any|All (query); all
  IsNull,     // args[0] Is [Not] Null; negated
  Function,   // name(args...); star: Count(*)
  Subquery,   // (query) as a value
};

enum class Op : std::uint8_t {
  None,
  // unary
  Negate, Plus, Not,
  // binary, by DAO's precedence (Parser.cpp)
  Power, Multiply, Divide, IntDivide, Mod, Add, Subtract, Concat,
  Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
  And, Or, Xor, Eqv, Imp,
};

struct Expr {
  ExprKind kind = ExprKind::Null;
  Op op = Op::None;
  bool negated = false;  // Not Like, Not Between, Not In, Is Not Null
  bool boolean = false;  // Boolean literal; Quantified: All (else Any/Some)
  bool star = false;     // Count(*)
  double number = 0;     // Date
  std::string text;      // Number as written, Text's value
  std::string table;     // Column: its table or alias, may be empty
  std::string name;      // Column, Parameter, Function
  std::vector<ExprPtr> args;
  std::unique_ptr<Query> query;  // InQuery, Exists, Quantified, Subquery
  std::size_t position = 0;      // offset in the statement's text
};

// Calls visit(Expr&) on each column reference of expr, outside its
// sub-queries (which name their own tables' columns).
template <class Visit>
void EachColumn(Expr& expr, Visit&& visit) {
  if (expr.kind == ExprKind::Column) {
    visit(expr);
    return;
  }
  for (ExprPtr& arg : expr.args)
    if (arg) EachColumn(*arg, visit);
}

// One item of a select list: an expression with its alias, * or T.*.
struct SelectItem {
  ExprPtr expr;       // null for * and T.*
  std::string alias;  // AS alias
  std::string starTable;  // T of T.*; empty for *
  bool star = false;
};

enum class JoinKind : std::uint8_t { Inner, Left, Right };

// A table in FROM: a name or a sub-query with its alias, or a join of two.
struct TableRef {
  enum class Kind : std::uint8_t { Table, Subquery, Join } kind = Kind::Table;
  std::string name;   // Table
  std::string alias;  // Table, Subquery
  std::unique_ptr<Query> query;  // Subquery
  JoinKind join = JoinKind::Inner;
  std::unique_ptr<TableRef> left, right;  // Join
  ExprPtr on;                             // Join
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

enum class Quantifier : std::uint8_t { All, Distinct, DistinctRow };

struct Top {
  std::string count;  // the number as written
  bool percent = false;
};

struct Select {
  Quantifier quantifier = Quantifier::All;
  std::optional<Top> top;
  std::vector<SelectItem> items;
  std::string into;  // SELECT ... INTO table (make-table)
  std::vector<TableRef> from;  // comma-separated: a cross join
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
};

// A SELECT, or SELECTs joined by UNION [ALL], with the ORDER BY of the whole.
struct Query {
  Select first;
  struct Union {
    bool all = false;
    Select select;
  };
  std::vector<Union> unions;
  std::vector<OrderItem> orderBy;
};

struct Assignment {
  std::string table;  // may be empty
  std::string column;
  ExprPtr value;
};

struct InsertStatement {
  std::string table;
  std::vector<std::string> columns;  // empty: every column in order
  std::vector<ExprPtr> values;       // INSERT ... VALUES
  std::unique_ptr<Query> query;      // INSERT ... SELECT
};

struct UpdateStatement {
  TableRef target;  // a table or a join of tables
  std::vector<Assignment> assignments;
  ExprPtr where;
};

struct DeleteStatement {
  std::string starTable;  // DELETE T.* FROM ...; empty for DELETE [*] FROM
  TableRef from;
  ExprPtr where;
};

// A CONSTRAINT clause: of one field (after its type) or of the table.
struct Constraint {
  enum class Kind : std::uint8_t { PrimaryKey, Unique, NotNull, ForeignKey } kind = Kind::PrimaryKey;
  std::string name;                  // may be empty
  std::vector<std::string> columns;  // table constraints; a field's own is implied
  std::string refTable;              // ForeignKey
  std::vector<std::string> refColumns;
  // ON UPDATE / ON DELETE of a ForeignKey: what a change to the parent does
  // to its children (NoAction: it is refused while children exist).
  enum class Action : std::uint8_t { NoAction, Cascade, SetNull };
  Action onUpdate = Action::NoAction;
  Action onDelete = Action::NoAction;
};

struct ColumnDef {
  FieldDef field;  // name, type, size, attributes (counter), required
  std::vector<Constraint> constraints;
};

struct CreateTableStatement {
  std::string table;
  std::vector<ColumnDef> columns;
  std::vector<Constraint> constraints;
};

struct CreateIndexStatement {
  std::string table;
  IndexDef index;  // name, fields, unique, primary, required, ignoreNulls
};

struct AlterTableStatement {
  enum class Action : std::uint8_t { AddColumn, DropColumn, AddConstraint, DropConstraint } action = Action::AddColumn;
  std::string table;
  ColumnDef column;        // AddColumn
  std::string name;        // DropColumn, DropConstraint
  Constraint constraint;   // AddConstraint
};

struct DropStatement {
  bool index = false;  // DROP INDEX name ON table; else DROP TABLE name
  std::string name;
  std::string table;
};

struct ParameterDecl {
  std::string name;
  std::int16_t type = 0;  // dao::dbText ...
  std::int32_t size = 0;
};

struct Statement {
  std::vector<ParameterDecl> parameters;  // PARAMETERS ...;
  std::variant<std::unique_ptr<Query>, InsertStatement, UpdateStatement, DeleteStatement, CreateTableStatement,
               CreateIndexStatement, AlterTableStatement, DropStatement>
      body;
};

}  // namespace engine::sql
