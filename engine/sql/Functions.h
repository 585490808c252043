// The functions that SqliteWriter's SQL calls, given to a connection: for
// DAO's operators DaoLike (DAO's Like), DaoPower (^), DaoIntDivide (\) and
// DaoMod (Mod), each Null for a Null operand; and DAO's functions as
// Dao<Name> (the room's README lists them and their meaning).
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace engine::sql {

// Makes db ready for the SQL SqliteWriter writes: registers the functions,
// and turns off SQLite's reading of an unknown "name" as a text (every name
// is written in double quotes, and a name that names nothing must fail, as
// DAO's unresolved names do, not compare as text). Throws DaoException when
// SQLite refuses.
void SetUpConnection(sqlite3* db);

// DAO's Like: * any characters, ? one, # one digit, [abc] [a-z] one of,
// [!a-z] none of; letters without regard to case. Throws DaoException 3075
// for a pattern whose '[' has no ']'.
bool LikeMatches(std::string_view text, std::string_view pattern);

}  // namespace engine::sql
