/*
 * Decides whether a parsed SELECT reads each row of one table once, either alone or through an
 * inner equi-join of two tables, and rewrites the statement tree into the queries a keyset over
 * that table runs. KeysetSourceOf and JoinSourceOf both rest on SingleSource, which rejects
 * unions, INTO, grouping, DISTINCT, and aggregates in the select list or ORDER BY. The Make
 * functions then edit the Statement in place, into the keys alone, the keyed rows, one row, or a
 * walk. Each of them leaves the statement untouched when its body holds no query.
 */
#include "engine/sql/Keyset.h"

#include <array>
#include <memory>
#include <string_view>

#include "engine/storage/Schema.h"

namespace engine::sql {
namespace {

// The names IsAggregate compares against through SameName; any of them called as a function in a
// select item or ORDER BY term makes SingleSource refuse the query.
constexpr std::array<std::string_view, 11> kAggregates = {"Count", "Sum",   "Avg", "Min", "Max", "First",
                                                          "Last",  "StDev", "StDevP", "Var", "VarP"};

bool IsAggregate(const std::string& name) {
  for (std::string_view aggregate : kAggregates)
    if (SameName(name, std::string(aggregate))) return true;
  return false;
}

// An aggregate in expr, outside its sub-queries (which aggregate their own
// rows).
bool HasAggregate(const Expr& expr) {
  // Only args are searched, while a sub-query hangs off the expression's query member, so the
  // Count inside (SELECT Count(*) FROM t) does not count here.
  if (expr.kind == ExprKind::Function && IsAggregate(expr.name)) return true;
  for (const ExprPtr& arg : expr.args)
    if (arg && HasAggregate(*arg)) return true;
  return false;
}

// Null when the body is not a query (an INSERT, UPDATE or definition) or holds an empty pointer,
// and the Make functions then return without change.
Query* QueryOf(Statement& statement) {
  auto* query = std::get_if<std::unique_ptr<Query>>(&statement.body);
  return query ? query->get() : nullptr;
}

// qualifier.rowidName as an item of a select list.
SelectItem KeyItem(const std::string& qualifier, const std::string& rowidName) {
  auto key = std::make_unique<Expr>();
  key->kind = ExprKind::Column;
  key->table = qualifier;
  key->name = rowidName;
  return SelectItem{std::move(key), {}, {}, false};
}

// The one table reference of a single SELECT whose rows are rows of what
// it reads, each once; null otherwise.
const TableRef* SingleSource(const Statement& statement) {
  const auto* body = std::get_if<std::unique_ptr<Query>>(&statement.body);
  if (!body || !*body) return nullptr;
  const Query& query = **body;
  const Select& select = query.first;
  if (!query.unions.empty() || !select.into.empty() || !select.groupBy.empty() || select.having) return nullptr;
  // DISTINCTROW passes because over one table every row is already distinct, while DISTINCT could
  // merge rows with equal values into one.
  if (select.quantifier == Quantifier::Distinct) return nullptr;
  // A FROM of exactly one item, which may still be a join or a sub-query; the two public callers
  // tell these apart.
  if (select.from.size() != 1) return nullptr;
  for (const SelectItem& item : select.items)
    if (item.expr && HasAggregate(*item.expr)) return nullptr;
  for (const OrderItem& item : query.orderBy)
    if (item.expr && HasAggregate(*item.expr)) return nullptr;
  return &select.from[0];
}

KeysetSource SourceOf(const TableRef& table) {
  // The qualifier is the alias when one is given: FROM Orders AS o gives {Orders, o}, and FROM
  // Orders gives {Orders, Orders}.
  return KeysetSource{table.name, table.alias.empty() ? table.name : table.alias};
}

// Adds the column pairs of `on` (equalities joined by And) to join; false
// for anything else.
bool EqualColumns(const Expr& on, JoinSource& join) {
  // Walks the And tree depth-first, so ON a.x = b.y AND b.z = a.w yields (x, y) then (w, z); each
  // pair puts the left side's column first however it was written, and an Or or a non-column
  // operand fails the whole condition.
  if (on.kind == ExprKind::Binary && on.op == Op::And) return EqualColumns(*on.args[0], join) && EqualColumns(*on.args[1], join);
  if (on.kind != ExprKind::Binary || on.op != Op::Equal) return false;
  const Expr& a = *on.args[0];
  const Expr& b = *on.args[1];
  if (a.kind != ExprKind::Column || b.kind != ExprKind::Column) return false;
  // 0 for the join's left side, 1 for its right, -1 when the column's qualifier matches neither.
  const auto side = [&](const Expr& column) {
    if (SameName(column.table, join.left.qualifier)) return 0;
    if (SameName(column.table, join.right.qualifier)) return 1;
    return -1;
  };
  const int sa = side(a), sb = side(b);
  // The two columns must come from different sides: a.x = a.y refuses the whole join.
  if (sa == 0 && sb == 1) {
    join.columns.emplace_back(a.name, b.name);
  } else if (sa == 1 && sb == 0) {
    join.columns.emplace_back(b.name, a.name);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<KeysetSource> KeysetSourceOf(const Statement& statement) {
  const TableRef* table = SingleSource(statement);
  // A sub-query or a join as the single FROM item gives nothing here.
  if (!table || table->kind != TableRef::Kind::Table) return std::nullopt;
  return SourceOf(*table);
}

std::optional<JoinSource> JoinSourceOf(const Statement& statement) {
  const TableRef* join = SingleSource(statement);
  // LEFT and RIGHT joins, a join without ON, and a side that is itself a join or a sub-query all
  // give nothing.
  if (!join || join->kind != TableRef::Kind::Join || join->join != JoinKind::Inner || !join->on) return std::nullopt;
  if (join->left->kind != TableRef::Kind::Table || join->right->kind != TableRef::Kind::Table) return std::nullopt;
  JoinSource source{SourceOf(*join->left), SourceOf(*join->right), {}};
  // A table joined to itself is refused, even under two aliases.
  if (SameName(source.left.table, source.right.table)) return std::nullopt;
  if (!EqualColumns(*join->on, source)) return std::nullopt;
  return source;
}

// Only the select list is replaced; WHERE, ORDER BY and TOP stay, so the keys come back filtered
// and in the query's order.
void MakeKeysQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName) {
  Query* query = QueryOf(statement);
  if (!query) return;
  query->first.items.clear();
  query->first.items.push_back(KeyItem(qualifier, rowidName));
  // DISTINCTROW of one table's rows is every row.
  query->first.quantifier = Quantifier::All;
}

void MakeKeyedRowsQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName) {
  Query* query = QueryOf(statement);
  if (!query) return;
  // Inserted first, so the key is column 0 of each result row, ahead of the original items.
  query->first.items.insert(query->first.items.begin(), KeyItem(qualifier, rowidName));
  query->first.quantifier = Quantifier::All;
}

void MakeWalkQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName) {
  // MakeRowQuery runs first, so the walk loses WHERE, ORDER BY, TOP and any DISTINCTROW before the
  // key column is put in front.
  MakeRowQuery(statement);
  Query* query = QueryOf(statement);
  if (!query) return;
  query->first.items.insert(query->first.items.begin(), KeyItem(qualifier, rowidName));
}

void MakeRowQuery(Statement& statement) {
  Query* query = QueryOf(statement);
  if (!query) return;
  // With WHERE gone, the key condition the caller appends is the only filter the written text
  // carries.
  query->first.where.reset();
  query->first.top.reset();
  query->first.quantifier = Quantifier::All;
  query->orderBy.clear();
}

}  // namespace engine::sql
