// ODBC data sources of the user, written through unixODBC's installer
// library (its odbc.ini in the user's folder, or the file ODBCINI names).
#pragma once

#include <string_view>

namespace engine {

// Writes (or rewrites) the user data source dsn for the installed driver
// named driver, with attributes: "key=value" lines, separated by carriage
// returns or line feeds, as DBEngine.RegisterDatabase takes them. The file
// is readable text, so a password (PWD, Password) is refused: it belongs in
// the connect text of the call that opens the source. An empty name, a
// driver that is not installed or an attribute without "=" gives 3146 with
// the reason (never a line's text); a failure of the installer gives 3146
// with its message.
void RegisterDataSource(std::string_view dsn, std::string_view driver, std::string_view attributes);

}  // namespace engine
