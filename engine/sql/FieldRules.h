// The SQL functions that hold a value an UPDATE sets to its field's rules
// (SqliteWriter.h FieldRule), registered on a connection:
//   DaoFieldRule(value, flags, size, 'field')   the value, or an error whose
//       message is kRuleMark + DAO's number + ":" + the field
//   DaoFieldRuleHolds(value, flags, size)       1 when the value keeps them
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "engine/storage/Errors.h"

namespace engine::sql {

enum FieldRuleFlags : int {
  kRuleRequired = 1,   // not Null (3314)
  kRuleKey = 2,        // a primary or required index's field: not Null (3058)
  kRuleNotEmpty = 4,   // a text that may not be "" (3315)
  kRuleMaxLength = 8,  // a text of at most `size` characters (3163)
};

inline constexpr std::string_view kRuleMark = kRaisedMark;

// Throws DaoException when SQLite refuses.
void RegisterFieldRules(sqlite3* db);

}  // namespace engine::sql
