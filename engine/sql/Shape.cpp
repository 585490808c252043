/*
 * Classifies a parsed statement by its DAO query type, by visiting the statement's body variant,
 * and derives from that type whether the statement gives rows or only changes definitions.
 * RowsWritten walks an UPDATE's join tree to pick the table its assignments write. It matches the
 * first assignment's table qualifier against each plain table's alias or name.
 */
#include "engine/sql/Shape.h"

#include <type_traits>

#include "engine/storage/Schema.h"
#include "platform/dao/DaoConstants.h"

namespace engine::sql {

std::int16_t QueryTypeOf(const Statement& statement) {
  return std::visit(
      [](const auto& body) -> std::int16_t {
        using Body = std::decay_t<decltype(body)>;
        // A query with an INTO target is a make-table query even when it has UNIONs. Only without
        // INTO do the unions decide between a select and a set operation.
        if constexpr (std::is_same_v<Body, std::unique_ptr<Query>>) {
          if (!body->first.into.empty()) return dao::dbQMakeTable;
          return body->unions.empty() ? dao::dbQSelect : dao::dbQSetOperation;
        } else if constexpr (std::is_same_v<Body, InsertStatement>) {
          return dao::dbQAppend;
        } else if constexpr (std::is_same_v<Body, UpdateStatement>) {
          return dao::dbQUpdate;
        } else if constexpr (std::is_same_v<Body, DeleteStatement>) {
          return dao::dbQDelete;
        } else {
          return dao::dbQDDL;
        }
      },
      statement.body);
}

bool ReturnsRecords(const Statement& statement) {
  const std::int16_t type = QueryTypeOf(statement);
  return type == dao::dbQSelect || type == dao::dbQSetOperation;
}

bool IsDefinition(const Statement& statement) { return QueryTypeOf(statement) == dao::dbQDDL; }

namespace {

// Collects the non-join nodes of a join tree from left to right, so the first leaf is the leftmost
// table or sub-query.
void Leaves(const TableRef& ref, std::vector<const TableRef*>* leaves) {
  if (ref.kind != TableRef::Kind::Join) {
    leaves->push_back(&ref);
    return;
  }
  Leaves(*ref.left, leaves);
  Leaves(*ref.right, leaves);
}

}  // namespace

std::optional<ChangedRows> RowsWritten(const Statement& statement) {
  // An INSERT names its table directly; its update flag stays false and its column list stays
  // empty.
  if (const auto* insert = std::get_if<InsertStatement>(&statement.body)) return ChangedRows{insert->table, false, {}};
  const auto* update = std::get_if<UpdateStatement>(&statement.body);
  if (!update) return std::nullopt;
  ChangedRows changed;
  changed.update = true;
  for (const auto& assignment : update->assignments) changed.columns.push_back(assignment.column);
  std::vector<const TableRef*> leaves;
  Leaves(update->target, &leaves);
  // With no assignments the qualifier is empty, and the first leaf is kept as the target.
  const std::string& named = update->assignments.empty() ? std::string() : update->assignments.front().table;
  const TableRef* target = leaves.front();
  // A plain table leaf matches when its alias (or its name if unaliased), or its name, equals the
  // qualifier. For "UPDATE A AS x INNER JOIN B ... SET x.F = 1", leaf A is chosen.
  for (const TableRef* leaf : leaves)
    if (!named.empty() && leaf->kind == TableRef::Kind::Table &&
        (SameName(leaf->alias.empty() ? leaf->name : leaf->alias, named) || SameName(leaf->name, named))) {
      target = leaf;
      break;
    }
  // A chosen sub-query has no table name to report, so nothing is returned.
  if (target->kind != TableRef::Kind::Table) return std::nullopt;
  changed.table = target->name;
  return changed;
}

}  // namespace engine::sql
