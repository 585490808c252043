/*
 * Translates a parsed DAO statement, or a lone expression, into SQLite SQL text and collects the
 * names of the parameters its numbered placeholders stand for. A Writer appends to one WrittenSql
 * while it recurses over the tree. Statements dispatch on their body type, queries pass through
 * WriteQuery, WriteSelect and WriteSelectCore, and expressions pass through WriteExpr. DAO
 * features that SQLite lacks are rewritten, either as calls to engine functions named Dao... or as
 * equivalent SQL. The options add counter values, field validation rules, skipping of failing
 * rows, and names to treat as parameters.
 */
#include "engine/sql/SqliteWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine::sql {
namespace {

// Thrown for a function name that is found in neither table below.
constexpr unsigned kErrUndefinedFunction = 3085;

// DAO's functions: SQLite's own where they mean the same, else the
// engine's (Dao..., registered on the connection).
struct FunctionName {
  std::string_view dao;
  std::string_view sqlite;
  int minArgs, maxArgs;
};

// Entries are matched with SameName against the call's name, so a DAO function may be spelled in
// any case.
constexpr std::array<FunctionName, 58> kFunctions = {{
    // aggregates
    {"COUNT", "count", 1, 1},       {"SUM", "sum", 1, 1},           {"AVG", "avg", 1, 1},
    {"MIN", "min", 1, 1},           {"MAX", "max", 1, 1},           {"FIRST", "DaoFirst", 1, 1},
    {"LAST", "DaoLast", 1, 1},      {"STDEV", "DaoStDev", 1, 1},    {"STDEVP", "DaoStDevP", 1, 1},
    {"VAR", "DaoVar", 1, 1},        {"VARP", "DaoVarP", 1, 1},
    // text
    {"LEN", "length", 1, 1},        {"UCASE", "upper", 1, 1},       {"LCASE", "lower", 1, 1},
    {"TRIM", "DaoTrim", 1, 1},      {"LTRIM", "DaoLTrim", 1, 1},    {"RTRIM", "DaoRTrim", 1, 1},
    {"LEFT", "DaoLeft", 2, 2},      {"RIGHT", "DaoRight", 2, 2},    {"MID", "DaoMid", 2, 3},
    {"INSTR", "DaoInStr", 2, 4},    {"SPACE", "DaoSpace", 1, 1},    {"STRING", "DaoString", 2, 2},
    {"ASC", "DaoAsc", 1, 1},        {"CHR", "DaoChr", 1, 1},        {"STRCOMP", "DaoStrComp", 2, 3},
    // conversion
    {"VAL", "DaoVal", 1, 1},        {"STR", "DaoStr", 1, 1},        {"CSTR", "DaoCStr", 1, 1},
    {"CINT", "DaoCInt", 1, 1},      {"CLNG", "DaoCLng", 1, 1},      {"CDBL", "DaoCDbl", 1, 1},
    {"CSNG", "DaoCSng", 1, 1},      {"CCUR", "DaoCCur", 1, 1},      {"CBOOL", "DaoCBool", 1, 1},
    {"CDATE", "DaoCDate", 1, 1},    {"CBYTE", "DaoCByte", 1, 1},    {"CVAR", "DaoCVar", 1, 1},
    // numbers
    {"INT", "DaoInt", 1, 1},        {"FIX", "DaoFix", 1, 1},        {"ABS", "abs", 1, 1},
    {"SGN", "DaoSgn", 1, 1},        {"ROUND", "DaoRound", 1, 2},    {"SQR", "DaoSqr", 1, 1},
    // dates
    {"NOW", "DaoNow", 0, 0},        {"DATE", "DaoDate", 0, 0},      {"TIME", "DaoTime", 0, 0},
    {"YEAR", "DaoYear", 1, 1},      {"MONTH", "DaoMonth", 1, 1},    {"DAY", "DaoDay", 1, 1},
    {"HOUR", "DaoHour", 1, 1},      {"MINUTE", "DaoMinute", 1, 1},  {"SECOND", "DaoSecond", 1, 1},
    {"WEEKDAY", "DaoWeekday", 1, 2}, {"DATEADD", "DaoDateAdd", 3, 3}, {"DATEDIFF", "DaoDateDiff", 3, 5},
    {"DATEPART", "DaoDatePart", 2, 4}, {"DATESERIAL", "DaoDateSerial", 3, 3},
}};
// Searched after kFunctions, so a name present in both tables would resolve to the kFunctions
// entry.
constexpr std::array<FunctionName, 3> kMoreFunctions = {{
    {"FORMAT", "DaoFormat", 1, 2}, {"TIMESERIAL", "DaoTimeSerial", 3, 3}, {"ISNULL", "DaoIsNull", 1, 1},
}};

// Linear scan over both tables. It returns null for an unknown name, which WriteFunction reports
// as 3085.
const FunctionName* FindFunction(std::string_view name) {
  for (const FunctionName& f : kFunctions)
    if (SameName(f.dao, name)) return &f;
  for (const FunctionName& f : kMoreFunctions)
    if (SameName(f.dao, name)) return &f;
  return nullptr;
}


// With no format given, to_chars writes the shortest text that reads back as the same double. So
// 45000 becomes "45000" here and then "45000.0" below.
std::string RealLiteral(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A real, also when it is whole: SQLite keeps it as one.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

class Writer {
 public:
  // Declared parameters are listed first, so their placeholder numbers follow declaration order.
  // Names used but not declared are appended as they are met.
  explicit Writer(const Statement& statement, const WriteOptions& options) : options_(options) {
    out_.sql.reserve(1024);
    for (const ParameterDecl& declared : statement.parameters) out_.parameters.push_back(declared.name);
  }

  // out_ is moved out, so each Writer yields one result.
  WrittenSql WriteExpression(const Expr& expr) {
    WriteExpr(expr);
    return std::move(out_);
  }

  WrittenSql Write(const Statement& statement) {
    std::visit([this](const auto& body) { WriteBody(body); }, statement.body);
    return std::move(out_);
  }

 private:
  void Put(std::string_view text) { out_.sql += text; }
  void PutName(std::string_view name) { AppendQuotedName(&out_.sql, name); }

  // Placeholders are numbered from 1 by position in out_.parameters. A name already listed, in any
  // case, reuses its number: with declared [A, B], a use of b writes Parameter(2) and a new C
  // writes Parameter(3).
  void PutParameter(const std::string& name) {
    std::size_t index = 0;
    while (index < out_.parameters.size() && !SameName(out_.parameters[index], name)) ++index;
    if (index == out_.parameters.size()) out_.parameters.push_back(name);
    out_.sql += Parameter(index + 1);
  }

  // The caller's spelling of an unresolved name, or null.
  const std::string* Unresolved(std::string_view name) const {
    for (const std::string& unresolved : options_.unresolved)
      if (SameName(unresolved, name)) return &unresolved;
    return nullptr;
  }

  // ----- statements
  void WriteBody(const std::unique_ptr<Query>& query) { WriteQuery(*query, true); }

  // With a counter column configured, and an explicit column list that lacks it, the counter goes
  // first in the column list and its value goes first in the row. For example, (Name) VALUES ('x')
  // becomes (counter, Name) VALUES (counterValue, 'x'). Without a column list, nothing is added.
  void WriteBody(const InsertStatement& insert) {
    Put(options_.skipFailingRows ? "INSERT OR IGNORE INTO " : "INSERT INTO ");
    PutName(insert.table);
    bool pick = !options_.counterColumn.empty() && !insert.columns.empty();
    for (const std::string& column : insert.columns)
      if (SameName(column, options_.counterColumn)) pick = false;
    if (!insert.columns.empty()) {
      Put(" (");
      if (pick) {
        PutName(options_.counterColumn);
        Put(", ");
      }
      for (std::size_t i = 0; i < insert.columns.size(); ++i) {
        if (i > 0) Put(", ");
        PutName(insert.columns[i]);
      }
      Put(")");
    }
    // An INSERT ... SELECT is wrapped as SELECT counterRowValue, * FROM (query), so that each
    // selected row gets a counter value in front.
    if (insert.query) {
      if (pick) {
        Put(" SELECT ");
        Put(options_.counterRowValue);
        Put(", * FROM (");
        WriteQuery(*insert.query, false);
        Put(")");
      } else {
        Put(" ");
        WriteQuery(*insert.query, false);
      }
    } else {
      Put(" VALUES (");
      if (pick) {
        Put(options_.counterValue);
        Put(", ");
      }
      WriteList(insert.values);
      Put(")");
    }
  }

  // Collects the non-join leaves from left to right and sets *outer when any join on the way is
  // LEFT or RIGHT.
  static void Leaves(const TableRef& ref, std::vector<const TableRef*>* leaves, bool* outer) {
    if (ref.kind != TableRef::Kind::Join) {
      leaves->push_back(&ref);
      return;
    }
    if (ref.join != JoinKind::Inner) *outer = true;
    Leaves(*ref.left, leaves, outer);
    Leaves(*ref.right, leaves, outer);
  }
  // Gathers ON conditions children first, so an inner join's condition comes before its parent's.
  // The flattened FROM list of an UPDATE keeps no join structure, so these become WHERE terms.
  static void JoinConditions(const TableRef& ref, std::vector<const Expr*>* conditions) {
    if (ref.kind != TableRef::Kind::Join) return;
    JoinConditions(*ref.left, conditions);
    JoinConditions(*ref.right, conditions);
    conditions->push_back(ref.on.get());
  }
  // A table leaf is matched by its alias when it has one, and by its name only when it has none; a
  // sub-query leaf never matches.
  static bool Names(const TableRef& leaf, std::string_view name) {
    return leaf.kind == TableRef::Kind::Table && (SameName(leaf.alias.empty() ? leaf.name : leaf.alias, name) ||
                                                  (leaf.alias.empty() && SameName(leaf.name, name)));
  }
  // The table of an action query over a join: the one named, else the first.
  static const TableRef* Target(const std::vector<const TableRef*>& leaves, std::string_view named) {
    // A name that matches no leaf throws errInputTableNotFound. With no name, a first leaf that is
    // a sub-query is refused.
    if (!named.empty()) {
      for (const TableRef* leaf : leaves)
        if (Names(*leaf, named)) return leaf;
      std::string detail(named);
      detail.append(" is no table of the statement");
      Throw(dao::errInputTableNotFound, detail);
    }
    if (leaves.front()->kind != TableRef::Kind::Table)
      Throw(dao::errNotSupported, "an action query changes a table, not a sub-query");
    return leaves.front();
  }
  void PutTarget(const TableRef& table) {
    PutName(table.name);
    if (!table.alias.empty()) {
      Put(" AS ");
      PutName(table.alias);
    }
  }

  // Only inner joins flatten into SQLite's UPDATE ... FROM, so any outer join is refused before
  // any text is written. The target comes from the first assignment's qualifier, and every other
  // qualified assignment must name that same table.
  void WriteBody(const UpdateStatement& update) {
    std::vector<const TableRef*> leaves;
    bool outer = false;
    Leaves(update.target, &leaves, &outer);
    if (outer) Throw(dao::errNotSupported, "UPDATE over a LEFT or RIGHT JOIN");
    const TableRef* target = Target(leaves, update.assignments.front().table);
    Put(options_.skipFailingRows ? "UPDATE OR IGNORE " : "UPDATE ");
    PutTarget(*target);
    Put(" SET ");
    for (std::size_t i = 0; i < update.assignments.size(); ++i) {
      const Assignment& assignment = update.assignments[i];
      if (!assignment.table.empty() && !Names(*target, assignment.table))
        Throw(dao::errNotSupported, "an UPDATE sets the fields of one table");
      if (i > 0) Put(", ");
      PutName(assignment.column);
      Put(" = ");
      // A field with a validation rule has its new value passed through DaoFieldRule, with the
      // rule's flags, size and column name. With skipFailingRows the value is written bare, and
      // the rule is tested in the WHERE clause instead.
      const FieldRule* rule = RuleOf(assignment.column);
      if (rule && !options_.skipFailingRows) {
        Put("DaoFieldRule(");
        WriteExpr(*assignment.value);
        Put(", " + std::to_string(rule->flags) + ", " + std::to_string(rule->size) + ", " + TextLiteral(rule->column) + ")");
      } else {
        WriteExpr(*assignment.value);
      }
    }
    std::vector<const Expr*> conditions;
    // The other leaves go into FROM, and all ON conditions are ANDed with the statement's own
    // WHERE. For example, with names quoted, A INNER JOIN B ON A.k = B.k SET A.x = 1 WHERE B.y > 0
    // becomes UPDATE A SET x = 1 FROM B WHERE (A.k = B.k) AND (B.y > 0).
    if (leaves.size() > 1) {
      Put(" FROM ");
      bool first = true;
      for (const TableRef* leaf : leaves) {
        if (leaf == target) continue;
        if (!first) Put(", ");
        first = false;
        WriteTableRef(*leaf);
      }
      JoinConditions(update.target, &conditions);
    }
    if (update.where) conditions.push_back(update.where.get());
    WriteConditions(conditions);
    // With skipFailingRows, rows whose new value breaks a rule are left out by extra WHERE terms
    // instead of failing. Here first says whether a WHERE clause is still to be opened.
    if (!options_.skipFailingRows) return;
    bool first = conditions.empty();
    for (const Assignment& assignment : update.assignments) {
      const FieldRule* rule = RuleOf(assignment.column);
      if (!rule) continue;
      Put(first ? " WHERE DaoFieldRuleHolds(" : " AND DaoFieldRuleHolds(");
      first = false;
      WriteExpr(*assignment.value);
      Put(", " + std::to_string(rule->flags) + ", " + std::to_string(rule->size) + ")");
    }
  }

  // Returns the first rule whose column matches, in any case, or null when the field has no rule.
  const FieldRule* RuleOf(std::string_view column) const {
    for (const FieldRule& rule : options_.rules)
      if (SameName(rule.column, column)) return &rule;
    return nullptr;
  }

  void WriteConditions(const std::vector<const Expr*>& conditions) {
    for (std::size_t i = 0; i < conditions.size(); ++i) {
      Put(i == 0 ? " WHERE " : " AND ");
      WriteExpr(*conditions[i]);
    }
  }

  // A one-table DELETE is written directly. The target is the table that starTable names, or else
  // the first leaf.
  void WriteBody(const DeleteStatement& deletion) {
    std::vector<const TableRef*> leaves;
    bool outer = false;
    Leaves(deletion.from, &leaves, &outer);
    const TableRef* target = Target(leaves, deletion.starTable);
    Put("DELETE FROM ");
    if (leaves.size() == 1) {
      PutTarget(*target);
      if (deletion.where) {
        Put(" WHERE ");
        WriteExpr(*deletion.where);
      }
      return;
    }
    // SQLite's DELETE takes one table: the rows of the join are found first.
    PutName(target->name);
    Put(" WHERE _rowid_ IN (SELECT ");
    // Inside the sub-select an aliased target is known only by its alias, so the alias qualifies
    // _rowid_ when there is one.
    PutName(target->alias.empty() ? target->name : target->alias);
    Put("._rowid_ FROM ");
    WriteTableRef(deletion.from);
    if (deletion.where) {
      Put(" WHERE ");
      WriteExpr(*deletion.where);
    }
    Put(")");
  }

  // SqlTypeOf gives the column's SQLite type from the field, and a required field adds NOT NULL.
  void WriteColumn(const ColumnDef& column) {
    PutName(column.field.name);
    Put(" ");
    Put(SqlTypeOf(column.field));
    if (column.field.required) Put(" NOT NULL");
  }

  void WriteIndexedColumns(const std::vector<std::string>& columns) {
    Put(" (");
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) Put(", ");
      PutName(columns[i]);
    }
    Put(")");
  }

  // A NOT NULL constraint becomes a CHECK that tests each listed column and is finished there. The
  // other kinds are followed by their columns in parentheses.
  void WriteTableConstraint(const Constraint& constraint, const std::vector<std::string>& columns) {
    switch (constraint.kind) {
      case Constraint::Kind::PrimaryKey: Put("PRIMARY KEY"); break;
      case Constraint::Kind::Unique: Put("UNIQUE"); break;
      case Constraint::Kind::NotNull:
        Put("CHECK (");
        for (std::size_t i = 0; i < columns.size(); ++i) {
          if (i > 0) Put(" AND ");
          PutName(columns[i]);
          Put(" IS NOT NULL");
        }
        Put(")");
        return;
      case Constraint::Kind::ForeignKey: Put("FOREIGN KEY"); break;
    }
    WriteIndexedColumns(columns);
    if (constraint.kind == Constraint::Kind::ForeignKey) {
      Put(" REFERENCES ");
      PutName(constraint.refTable);
      if (!constraint.refColumns.empty()) WriteIndexedColumns(constraint.refColumns);
      // NoAction writes nothing; an action other than Cascade is written as SET NULL.
      const auto action = [&](const char* on, Constraint::Action what) {
        if (what == Constraint::Action::NoAction) return;
        Put(on);
        Put(what == Constraint::Action::Cascade ? "CASCADE" : "SET NULL");
      };
      action(" ON UPDATE ", constraint.onUpdate);
      action(" ON DELETE ", constraint.onDelete);
    }
  }

  // Column definitions come first, then each column's own constraints as table constraints, then
  // the table-level constraints. A column's NOT NULL constraint is not repeated, because
  // WriteColumn writes NOT NULL from the field's required flag.
  void WriteBody(const CreateTableStatement& create) {
    Put("CREATE TABLE ");
    PutName(create.table);
    Put(" (");
    bool first = true;
    for (const ColumnDef& column : create.columns) {
      if (!first) Put(", ");
      first = false;
      WriteColumn(column);
    }
    for (const ColumnDef& column : create.columns) {
      for (const Constraint& constraint : column.constraints) {
        if (constraint.kind == Constraint::Kind::NotNull) continue;
        // The counter is the table's INTEGER PRIMARY KEY already.
        if (constraint.kind == Constraint::Kind::PrimaryKey && (column.field.attributes & dao::dbAutoIncrField)) continue;
        Put(", ");
        WriteTableConstraint(constraint, {column.field.name});
      }
    }
    for (const Constraint& constraint : create.constraints) {
      Put(", ");
      WriteTableConstraint(constraint, constraint.columns);
    }
    Put(")");
  }

  // The SQLite name comes from SqlIndexName, so an index name needs to be unique only within its
  // table. With ignoreNulls, each field gets IS NOT NULL in a partial-index WHERE, so a row with
  // Null in any indexed field is left out of the index.
  void WriteCreateIndex(const std::string& table, const IndexDef& index) {
    Put(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ");
    PutName(SqlIndexName(table, index.name));
    Put(" ON ");
    PutName(table);
    Put(" (");
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
      if (i > 0) Put(", ");
      PutName(index.fields[i].name);
      if (index.fields[i].descending) Put(" DESC");
    }
    Put(")");
    if (index.ignoreNulls) {
      for (std::size_t i = 0; i < index.fields.size(); ++i) {
        Put(i == 0 ? " WHERE " : " AND ");
        PutName(index.fields[i].name);
        Put(" IS NOT NULL");
      }
    }
  }

  void WriteBody(const CreateIndexStatement& create) { WriteCreateIndex(create.table, create.index); }

  // ADD COLUMN refuses every constraint except NOT NULL. A PRIMARY KEY or UNIQUE constraint
  // becomes a unique index named after the constraint, and DROP CONSTRAINT drops the index of that
  // name.
  void WriteBody(const AlterTableStatement& alter) {
    switch (alter.action) {
      case AlterTableStatement::Action::AddColumn:
        for (const Constraint& constraint : alter.column.constraints)
          if (constraint.kind != Constraint::Kind::NotNull)
            Throw(dao::errNotSupported, "ALTER TABLE ... ADD COLUMN with an index or a reference");
        Put("ALTER TABLE ");
        PutName(alter.table);
        Put(" ADD COLUMN ");
        WriteColumn(alter.column);
        return;
      case AlterTableStatement::Action::DropColumn:
        Put("ALTER TABLE ");
        PutName(alter.table);
        Put(" DROP COLUMN ");
        PutName(alter.name);
        return;
      case AlterTableStatement::Action::AddConstraint: {
        if (alter.constraint.kind == Constraint::Kind::NotNull || alter.constraint.kind == Constraint::Kind::ForeignKey)
          Throw(dao::errNotSupported, "ALTER TABLE ... ADD CONSTRAINT of NOT NULL or FOREIGN KEY");
        IndexDef index;
        // An unnamed constraint gets the index name "Index", so its SQLite name is
        // MSysDaoIndex.<table>.Index.
        index.name = alter.constraint.name.empty() ? "Index" : alter.constraint.name;
        index.unique = true;
        index.primary = alter.constraint.kind == Constraint::Kind::PrimaryKey;
        for (const std::string& column : alter.constraint.columns) index.fields.push_back({column, false});
        WriteCreateIndex(alter.table, index);
        return;
      }
      case AlterTableStatement::Action::DropConstraint:
        Put("DROP INDEX ");
        PutName(SqlIndexName(alter.table, alter.name));
        return;
    }
  }

  void WriteBody(const DropStatement& drop) {
    if (drop.index) {
      Put("DROP INDEX ");
      PutName(SqlIndexName(drop.table, drop.name));
    } else {
      Put("DROP TABLE ");
      PutName(drop.name);
    }
  }

  // ----- queries
  // whole: the statement's own query, whose SELECT ... INTO makes a table.
  void WriteQuery(const Query& query, bool whole) {
    // queryDepth_ is 1 only while the outermost query is written, which is where WriteSelectCore
    // names unaliased expressions. Only that whole query turns INTO into CREATE TABLE ... AS.
    ++queryDepth_;
    if (whole && !query.first.into.empty()) {
      Put("CREATE TABLE ");
      PutName(query.first.into);
      Put(" AS ");
    }
    // ORDER BY and TOP belong to the whole query. A lone select's TOP is written after ORDER BY,
    // while each select of a UNION writes its own TOP inside a sub-select.
    const bool alone = query.unions.empty();
    WriteSelect(query.first, alone);
    for (const Query::Union& part : query.unions) {
      Put(part.all ? " UNION ALL " : " UNION ");
      WriteSelect(part.select, false);
    }
    WriteOrderBy(query.orderBy);
    if (alone && query.first.top) WriteLimit(query.first);
    --queryDepth_;
  }

  void WriteOrderBy(const std::vector<OrderItem>& orderBy) {
    for (std::size_t i = 0; i < orderBy.size(); ++i) {
      Put(i == 0 ? " ORDER BY " : ", ");
      WriteExpr(*orderBy[i].expr);
      if (orderBy[i].descending) Put(" DESC");
    }
  }

  // TOP n as SQLite's LIMIT; TOP n PERCENT counts the select's rows first.
  void WriteLimit(const Select& select) {
    Put(" LIMIT ");
    if (!select.top->percent) {
      Put(select.top->count);
      return;
    }
    // The select is written twice; one inside another would be written
    // four times, and so on: refused.
    if (inPercent_) Throw(dao::errNotSupported, "TOP ... PERCENT inside a TOP ... PERCENT query");
    inPercent_ = true;
    // The limit rounds count * n / 100 up by integer arithmetic. With 7 rows and TOP 50 PERCENT,
    // (7 * 50 + 99) / 100 = 449 / 100 = 4.
    Put("(SELECT (count(*) * ");
    Put(select.top->count);
    Put(" + 99) / 100 FROM (");
    WriteSelectCore(select);
    Put("))");
    inPercent_ = false;
  }

  // alone: the select's TOP is written by its query (after ORDER BY); a
  // select of a UNION keeps its own.
  void WriteSelect(const Select& select, bool alone) {
    // A UNION member with TOP becomes SELECT * FROM (core LIMIT n), so its limit applies to its
    // own rows only.
    if (alone || !select.top) return WriteSelectCore(select);
    if (select.top->percent && inPercent_) Throw(dao::errNotSupported, "TOP ... PERCENT inside a TOP ... PERCENT query");
    Put("SELECT * FROM (");
    WriteSelectCore(select);
    WriteLimit(select);
    Put(")");
  }

  // Any quantifier other than All is written as DISTINCT.
  void WriteSelectCore(const Select& select) {
    Put("SELECT ");
    if (select.quantifier != Quantifier::All) Put("DISTINCT ");
    // unnamed counts only the expressions given a generated name, so columns and aliased items use
    // up no numbers. In SELECT A, B+1, C*2 the last two are named Expr1000 and Expr1001.
    int unnamed = 0;
    for (std::size_t i = 0; i < select.items.size(); ++i) {
      const SelectItem& item = select.items[i];
      if (i > 0) Put(", ");
      if (item.star) {
        if (!item.starTable.empty()) {
          PutName(item.starTable);
          Put(".");
        }
        Put("*");
        continue;
      }
      WriteExpr(*item.expr);
      if (!item.alias.empty()) {
        Put(" AS ");
        PutName(item.alias);
      } else if (item.expr->kind != ExprKind::Column && queryDepth_ == 1) {
        // DAO names an expression without alias Expr1000, Expr1001, ...
        Put(" AS ");
        std::string name = "Expr";
        name += std::to_string(1000 + unnamed++);
        PutName(name);
      }
    }
    for (std::size_t i = 0; i < select.from.size(); ++i) {
      Put(i == 0 ? " FROM " : ", ");
      WriteTableRef(select.from[i]);
    }
    if (select.where) {
      Put(" WHERE ");
      WriteExpr(*select.where);
    }
    for (std::size_t i = 0; i < select.groupBy.size(); ++i) {
      Put(i == 0 ? " GROUP BY " : ", ");
      WriteExpr(*select.groupBy[i]);
    }
    if (select.having) {
      Put(" HAVING ");
      WriteExpr(*select.having);
    }
  }

  // Each join is wrapped in parentheses together with its ON condition, so nested joins keep the
  // grouping of the tree.
  void WriteTableRef(const TableRef& ref) {
    switch (ref.kind) {
      case TableRef::Kind::Table:
        PutName(ref.name);
        if (!ref.alias.empty()) {
          Put(" AS ");
          PutName(ref.alias);
        }
        return;
      case TableRef::Kind::Subquery:
        Put("(");
        WriteQuery(*ref.query, false);
        Put(")");
        if (!ref.alias.empty()) {
          Put(" AS ");
          PutName(ref.alias);
        }
        return;
      case TableRef::Kind::Join:
        Put("(");
        WriteTableRef(*ref.left);
        switch (ref.join) {
          case JoinKind::Inner: Put(" INNER JOIN "); break;
          case JoinKind::Left: Put(" LEFT JOIN "); break;
          case JoinKind::Right: Put(" RIGHT JOIN "); break;
        }
        WriteTableRef(*ref.right);
        Put(" ON ");
        WriteExpr(*ref.on);
        Put(")");
        return;
    }
  }

  // ----- expressions
  void WriteList(const std::vector<ExprPtr>& list, std::size_t from = 0) {
    for (std::size_t i = from; i < list.size(); ++i) {
      if (i > from) Put(", ");
      WriteExpr(*list[i]);
    }
  }

  // Gives the spaced SQL text for the six comparisons and an empty view for any other op;
  // WriteBinary then sets the text for arithmetic and logic.
  static std::string_view ComparisonText(Op op) {
    switch (op) {
      case Op::Equal: return " = ";
      case Op::NotEqual: return " <> ";
      case Op::Less: return " < ";
      case Op::LessEqual: return " <= ";
      case Op::Greater: return " > ";
      case Op::GreaterEqual: return " >= ";
      default: return {};
    }
  }

  void WriteCall(std::string_view function, const Expr& a, const Expr& b) {
    Put(function);
    Put("(");
    WriteExpr(a);
    Put(", ");
    WriteExpr(b);
    Put(")");
  }

  // Operators that SQLite lacks, or treats differently, go to engine functions or equivalent SQL.
  // The rest are written as parenthesized infix, so precedence stays as it is in the tree.
  void WriteBinary(const Expr& expr) {
    const Expr& a = *expr.args[0];
    const Expr& b = *expr.args[1];
    switch (expr.op) {
      case Op::Power: return WriteCall("DaoPower", a, b);
      case Op::IntDivide: return WriteCall("DaoIntDivide", a, b);
      case Op::Mod: return WriteCall("DaoMod", a, b);
      case Op::Divide:
        // DAO divides as reals: 7 / 2 is 3.5.
        Put("(");
        WriteExpr(a);
        Put(" / CAST(");
        WriteExpr(b);
        Put(" AS REAL))");
        return;
      case Op::Concat:
        // & reads Null as "".
        Put("(ifnull(");
        WriteExpr(a);
        Put(", '') || ifnull(");
        WriteExpr(b);
        Put(", ''))");
        return;
      // Xor and Eqv compare the operands' truth (nonzero or not) rather than their bits. Xor is
      // true when exactly one side is nonzero, and Eqv is true when both sides or neither side
      // are.
      case Op::Xor:
      case Op::Eqv:
        Put("(((");
        WriteExpr(a);
        Put(") <> 0) ");
        Put(expr.op == Op::Xor ? "<>" : "=");
        Put(" ((");
        WriteExpr(b);
        Put(") <> 0))");
        return;
      // Imp is written as NOT a OR b over the operands' truth.
      case Op::Imp:
        Put("((NOT ((");
        WriteExpr(a);
        Put(") <> 0)) OR ((");
        WriteExpr(b);
        Put(") <> 0))");
        return;
      default: break;
    }
    std::string_view text = ComparisonText(expr.op);
    switch (expr.op) {
      case Op::Multiply: text = " * "; break;
      case Op::Add: text = " + "; break;
      case Op::Subtract: text = " - "; break;
      case Op::And: text = " AND "; break;
      case Op::Or: text = " OR "; break;
      default: break;
    }
    Put("(");
    WriteExpr(a);
    Put(text);
    WriteExpr(b);
    Put(")");
  }

  // IIf is written inline as CASE and must have three arguments. Other names are looked up in the
  // tables, Count is the only function that takes *, and the argument count is checked before the
  // SQLite name is written.
  void WriteFunction(const Expr& expr) {
    if (SameName(expr.name, "IIF")) {
      if (expr.args.size() != 3) Throw(dao::errQueryExpression, "IIf takes three arguments");
      Put("(CASE WHEN ");
      WriteExpr(*expr.args[0]);
      Put(" THEN ");
      WriteExpr(*expr.args[1]);
      Put(" ELSE ");
      WriteExpr(*expr.args[2]);
      Put(" END)");
      return;
    }
    const FunctionName* function = FindFunction(expr.name);
    if (function == nullptr) Throw(kErrUndefinedFunction, "Undefined function '" + expr.name + "' in expression");
    if (expr.star) {
      if (!SameName(expr.name, "COUNT")) Throw(dao::errQueryExpression, "only Count takes *");
      Put("count(*)");
      return;
    }
    const auto count = static_cast<int>(expr.args.size());
    if (count < function->minArgs || count > function->maxArgs)
      Throw(dao::errQueryExpression, "Wrong number of arguments used with function '" + expr.name + "'");
    Put(function->sqlite);
    Put("(");
    WriteList(expr.args);
    Put(")");
  }

  void WriteExpr(const Expr& expr) {
    switch (expr.kind) {
      case ExprKind::Null: Put("NULL"); return;
      // A number literal keeps its source text.
      case ExprKind::Number: Put(expr.text); return;
      case ExprKind::Text: Put(TextLiteral(expr.text)); return;
      // A date literal is written as its stored number, always as a real.
      case ExprKind::Date: Put(RealLiteral(expr.number)); return;
      // The engine keeps a Boolean as 1 or 0.
      case ExprKind::Boolean: Put(expr.boolean ? "1" : "0"); return;
      // An unqualified name listed in options_.unresolved becomes a placeholder under the caller's
      // spelling of that name, instead of a column reference.
      case ExprKind::Column:
        if (expr.table.empty()) {
          if (const std::string* unresolved = Unresolved(expr.name)) return PutParameter(*unresolved);
        }
        if (!expr.table.empty()) {
          PutName(expr.table);
          Put(".");
        }
        PutName(expr.name);
        return;
      case ExprKind::Parameter: PutParameter(expr.name); return;
      case ExprKind::Unary:
        Put(expr.op == Op::Not ? "(NOT " : expr.op == Op::Negate ? "(- " : "(+ ");
        WriteExpr(*expr.args[0]);
        Put(")");
        return;
      case ExprKind::Binary: WriteBinary(expr); return;
      case ExprKind::Like:
        // DAO's patterns (* ? # [a-z] [!a-z]), without regard to case.
        Put(expr.negated ? "(NOT DaoLike(" : "(DaoLike(");
        WriteExpr(*expr.args[0]);
        Put(", ");
        WriteExpr(*expr.args[1]);
        Put("))");
        return;
      case ExprKind::Between:
        Put("(");
        WriteExpr(*expr.args[0]);
        Put(expr.negated ? " NOT BETWEEN " : " BETWEEN ");
        WriteExpr(*expr.args[1]);
        Put(" AND ");
        WriteExpr(*expr.args[2]);
        Put(")");
        return;
      case ExprKind::InList:
        Put("(");
        WriteExpr(*expr.args[0]);
        Put(expr.negated ? " NOT IN (" : " IN (");
        // args[0] is the value being tested; the list starts at args[1].
        WriteList(expr.args, 1);
        Put("))");
        return;
      case ExprKind::InQuery:
        Put("(");
        WriteExpr(*expr.args[0]);
        Put(expr.negated ? " NOT IN (" : " IN (");
        WriteQuery(*expr.query, false);
        Put("))");
        return;
      case ExprKind::Exists:
        Put("EXISTS (");
        WriteQuery(*expr.query, false);
        Put(")");
        return;
      case ExprKind::Quantified:
        // x op ANY (q): some row of q compares true; x op ALL (q): no row
        // compares false or Null.
        Put(expr.boolean ? "(NOT EXISTS (WITH " : "(EXISTS (WITH ");
        PutName("MSysDaoQuantified");
        Put("(");
        PutName("v");
        Put(") AS (");
        WriteQuery(*expr.query, false);
        Put(") SELECT 1 FROM ");
        PutName("MSysDaoQuantified");
        Put(" WHERE (");
        WriteExpr(*expr.args[0]);
        Put(ComparisonText(expr.op));
        PutName("MSysDaoQuantified");
        Put(".");
        PutName("v");
        Put(expr.boolean ? ") IS NOT 1))" : ")))");
        return;
      case ExprKind::IsNull:
        Put("(");
        WriteExpr(*expr.args[0]);
        Put(expr.negated ? " IS NOT NULL)" : " IS NULL)");
        return;
      case ExprKind::Function: WriteFunction(expr); return;
      case ExprKind::Subquery:
        Put("(");
        WriteQuery(*expr.query, false);
        Put(")");
        return;
    }
  }

  // A reference, so the options must outlive the Writer.
  const WriteOptions& options_;
  WrittenSql out_;
  int queryDepth_ = 0;  // 1: the statement's own query, whose fields DAO names
  bool inPercent_ = false;  // writing the rows that TOP ... PERCENT counts
};

}  // namespace

// SQLite index names share one namespace per schema, so the table is part of the name: table
// Orders with index PK gives MSysDaoIndex.Orders.PK.
std::string SqlIndexName(const std::string& table, const std::string& index) {
  std::string name = "MSysDaoIndex.";
  name.append(table).append(".").append(index);
  return name;
}

// A new Writer is built for each call, so no parameter list or depth carries over between
// statements.
WrittenSql WriteSqlite(const Statement& statement, const WriteOptions& options) {
  return Writer(statement, options).Write(statement);
}

// An empty statement declares no parameters, so placeholders are numbered in the order the
// expression uses them.
WrittenSql WriteSqliteExpression(const Expr& expr, const WriteOptions& options) {
  const Statement none;
  return Writer(none, options).WriteExpression(expr);
}

}  // namespace engine::sql
