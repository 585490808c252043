// What a database offers for DAO SQL text: the one way in for
// Database.Execute/OpenRecordset on SQL and for query definitions.
//
// Parameters are the names a statement declares (PARAMETERS name type, ...;)
// and, after them, the names it leaves unresolved (neither a field nor a
// table's), in the order the statement first uses them, as DAO lists them.
// Arguments are bound by name, never put into the text; a parameter without
// an argument gives 3061 "Too few parameters. Expected n.".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/FieldValue.h"

namespace engine {

struct SqlParameter {
  std::string name;
  std::int16_t type = 0;  // dao::dbText ...; 0 when not declared (any type)
};

struct SqlArgument {
  std::string name;
  Value value;
};

// What a statement is, as QueryDef.Type tells it (dao::dbQSelect ...).
struct SqlShape {
  std::int16_t queryType = 0;
  bool returnsRecords = false;
  std::vector<SqlParameter> parameters;
};

}  // namespace engine
