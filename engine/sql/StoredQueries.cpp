/*
 * Replaces every table reference that names a stored query with a sub-query parsed from that
 * query's text, so the statement reaches SQLite as one statement. Expander walks the statement's
 * body down through queries, selects, expressions and joins. Only a plain table reference is
 * looked up, and a name the lookup doesn't know stays a table. path_ holds the stored queries
 * currently being expanded, so a name that comes back along that chain throws 3103. A stored
 * query's declared parameters join the statement's before its own body is walked, which also
 * expands the stored queries nested inside it.
 */
#include "engine/sql/StoredQueries.h"

#include <type_traits>
#include <vector>

#include "engine/sql/Parser.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"

namespace engine::sql {
namespace {

constexpr unsigned kErrCircularReference = 3103;

class Expander {
 public:
  Expander(Statement& statement, const QueryLookup& lookup) : statement_(statement), lookup_(lookup) {}

  void Run() {
    std::visit([&](auto& body) { Body(body); }, statement_.body);
  }

 private:
  void Body(std::unique_ptr<Query>& query) { InQuery(*query); }
  void Body(InsertStatement& insert) {
    for (auto& value : insert.values) InExpr(value);
    if (insert.query) InQuery(*insert.query);
  }
  void Body(UpdateStatement& update) {
    InTable(update.target);
    for (auto& assignment : update.assignments) InExpr(assignment.value);
    InExpr(update.where);
  }
  void Body(DeleteStatement& remove) {
    InTable(remove.from);
    InExpr(remove.where);
  }
  // Any other body, such as a definition, holds no table reference that could name a stored query.
  template <typename Definition>
  void Body(Definition&) {}

  void InQuery(Query& query) {
    InSelect(query.first);
    for (auto& part : query.unions) InSelect(part.select);
    for (auto& order : query.orderBy) InExpr(order.expr);
  }
  void InSelect(Select& select) {
    for (auto& item : select.items) InExpr(item.expr);
    for (auto& table : select.from) InTable(table);
    InExpr(select.where);
    for (auto& group : select.groupBy) InExpr(group);
    InExpr(select.having);
  }
  void InExpr(ExprPtr& expr) {
    if (!expr) return;
    for (auto& arg : expr->args) InExpr(arg);
    if (expr->query) InQuery(*expr->query);
  }
  void InTable(TableRef& table) {
    switch (table.kind) {
      case TableRef::Kind::Join:
        InTable(*table.left);
        InTable(*table.right);
        InExpr(table.on);
        return;
      case TableRef::Kind::Subquery:
        InQuery(*table.query);
        return;
      case TableRef::Kind::Table:
        break;
    }
    std::optional<std::string> text = lookup_(table.name);
    if (!text) return;
    // The check runs before the stored text is parsed. When Query1 names Query2 and Query2 names
    // Query1, reaching the inner Query1 throws 3103 instead of expanding without end.
    for (const std::string& open : path_)
      if (SameName(open, table.name)) Throw(kErrCircularReference, "the query " + table.name + " names itself");
    Statement stored = Parse(*text);
    auto* query = std::get_if<std::unique_ptr<Query>>(&stored.body);
    if (!query || !(*query)->first.into.empty())
      Throw(dao::errInvalidOperation, "the query " + table.name + " gives no rows to read from");
    // A stored query's parameter is added only when no parameter of the same name (by SameName) is
    // declared yet. On a duplicate, the declaration already in the statement is kept and the
    // stored one is dropped.
    for (auto& declared : stored.parameters) {
      bool known = false;
      for (const auto& existing : statement_.parameters) known = known || SameName(existing.name, declared.name);
      if (!known) statement_.parameters.push_back(std::move(declared));
    }
    path_.push_back(table.name);
    // The name stays on path_ only while its own text is walked, so two separate references to the
    // same stored query in one statement are not taken as a cycle.
    InQuery(**query);
    path_.pop_back();
    // An explicit alias is kept; otherwise the sub-query takes the stored query's name, so the
    // statement can still refer to it under that name once name is cleared.
    if (table.alias.empty()) table.alias = table.name;
    table.kind = TableRef::Kind::Subquery;
    table.query = std::move(*query);
    table.name.clear();
  }

  Statement& statement_;
  const QueryLookup& lookup_;
  std::vector<std::string> path_;  // the stored queries being expanded
};

}  // namespace

void ExpandStoredQueries(Statement& statement, const QueryLookup& lookup) { Expander(statement, lookup).Run(); }

}  // namespace engine::sql
