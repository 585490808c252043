/*
 * Registers two SQL functions that test a value against a field's rule flags through one shared
 * check, BrokenRule. DaoFieldRule passes the value on unchanged or raises an error whose text
 * carries DAO's error number and the field. DaoFieldRuleHolds only answers 1 or 0. Registration
 * throws on the first function SQLite refuses.
 */
#include "engine/sql/FieldRules.h"

#include <string>

#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace engine::sql {
namespace {

// The DAO number of the first rule value breaks, or 0.
unsigned BrokenRule(sqlite3_value* value, int flags, int size) {
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    if (flags & kRuleRequired) return dao::errRequiredNull;
    if (flags & kRuleKey) return dao::errKeyNull;
    return 0;
  }
  // Length rules apply to text only; numbers and blobs pass.
  if (!(flags & (kRuleNotEmpty | kRuleMaxLength)) || sqlite3_value_type(value) != SQLITE_TEXT) return 0;
  const auto* text = sqlite3_value_text(value);
  const int bytes = sqlite3_value_bytes(value);
  if ((flags & kRuleNotEmpty) && bytes == 0) return dao::errZeroLengthString;
  // The cheap bytes > size test comes first because a text never has more characters than bytes.
  // For example, é is 2 bytes but 1 character.
  if ((flags & kRuleMaxLength) && bytes > size) {
    // Characters, not bytes: count the bytes that begin one.
    int characters = 0;
    for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
    if (characters > size) return dao::errFieldTooSmall;
  }
  return 0;
}

void FieldRule(sqlite3_context* context, int, sqlite3_value** args) {
  if (const unsigned number = BrokenRule(args[0], sqlite3_value_int(args[1]), sqlite3_value_int(args[2]))) {
    const auto* field = reinterpret_cast<const char*>(sqlite3_value_text(args[3]));
    // A Null field name leaves nothing after the colon.
    const std::string message = std::string(kRuleMark) + std::to_string(number) + ":" + (field ? field : "");
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
    return;
  }
  sqlite3_result_value(context, args[0]);
}

void FieldRuleHolds(sqlite3_context* context, int, sqlite3_value** args) {
  sqlite3_result_int(context, BrokenRule(args[0], sqlite3_value_int(args[1]), sqlite3_value_int(args[2])) == 0);
}

}  // namespace

void RegisterFieldRules(sqlite3* db) {
  // DIRECTONLY keeps both functions out of triggers and views.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  int rc = sqlite3_create_function_v2(db, "DaoFieldRule", 4, kFlags, nullptr, &FieldRule, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function_v2(db, "DaoFieldRuleHolds", 3, kFlags, nullptr, &FieldRuleHolds, nullptr, nullptr,
                                    nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
}

}  // namespace engine::sql
