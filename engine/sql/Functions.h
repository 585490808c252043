// The functions that SqliteWriter's SQL calls for DAO's operators, given to
// a connection: DaoLike (DAO's Like), DaoPower (^), DaoIntDivide (\) and
// DaoMod (Mod). Each gives Null for a Null operand.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace engine::sql {

// Registers the functions on db; throws DaoException when SQLite refuses.
void RegisterFunctions(sqlite3* db);

// DAO's Like: * any characters, ? one, # one digit, [abc] [a-z] one of,
// [!a-z] none of; letters without regard to case. Throws DaoException 3075
// for a pattern whose '[' has no ']'.
bool LikeMatches(std::string_view text, std::string_view pattern);

}  // namespace engine::sql
