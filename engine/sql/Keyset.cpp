#include "engine/sql/Keyset.h"

#include <array>
#include <memory>
#include <string_view>

#include "engine/storage/Schema.h"

namespace engine::sql {
namespace {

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
  if (expr.kind == ExprKind::Function && IsAggregate(expr.name)) return true;
  for (const ExprPtr& arg : expr.args)
    if (arg && HasAggregate(*arg)) return true;
  return false;
}

Query* QueryOf(Statement& statement) {
  auto* query = std::get_if<std::unique_ptr<Query>>(&statement.body);
  return query ? query->get() : nullptr;
}

}  // namespace

std::optional<KeysetSource> KeysetSourceOf(const Statement& statement) {
  const auto* body = std::get_if<std::unique_ptr<Query>>(&statement.body);
  if (!body || !*body) return std::nullopt;
  const Query& query = **body;
  const Select& select = query.first;
  if (!query.unions.empty() || !select.into.empty() || !select.groupBy.empty() || select.having) return std::nullopt;
  if (select.quantifier == Quantifier::Distinct) return std::nullopt;
  if (select.from.size() != 1 || select.from[0].kind != TableRef::Kind::Table) return std::nullopt;
  for (const SelectItem& item : select.items)
    if (item.expr && HasAggregate(*item.expr)) return std::nullopt;
  for (const OrderItem& item : query.orderBy)
    if (item.expr && HasAggregate(*item.expr)) return std::nullopt;
  const TableRef& table = select.from[0];
  return KeysetSource{table.name, table.alias.empty() ? table.name : table.alias};
}

void MakeKeysQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName) {
  Query* query = QueryOf(statement);
  if (!query) return;
  auto key = std::make_unique<Expr>();
  key->kind = ExprKind::Column;
  key->table = qualifier;
  key->name = rowidName;
  query->first.items.clear();
  query->first.items.push_back(SelectItem{std::move(key), {}, {}, false});
  // DISTINCTROW of one table's rows is every row.
  query->first.quantifier = Quantifier::All;
}

void MakeRowQuery(Statement& statement) {
  Query* query = QueryOf(statement);
  if (!query) return;
  query->first.where.reset();
  query->first.top.reset();
  query->first.quantifier = Quantifier::All;
  query->orderBy.clear();
}

}  // namespace engine::sql
