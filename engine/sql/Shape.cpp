#include "engine/sql/Shape.h"

#include <type_traits>

#include "platform/dao/DaoConstants.h"

namespace engine::sql {

std::int16_t QueryTypeOf(const Statement& statement) {
  return std::visit(
      [](const auto& body) -> std::int16_t {
        using Body = std::decay_t<decltype(body)>;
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

}  // namespace engine::sql
