// Connects through unixODBC's driver manager, as a program that uses a data
// source would, apart from the engine (and from the OLE runtime's headers,
// which clash with ODBC's).
#pragma once

#include <string>

namespace odbctest {

// Whether connect (e.g. "DSN=x;UID=u;PWD=p") opens a connection; on failure
// message gets the driver's text.
bool OdbcConnects(const std::string& connect, std::string* message);

}  // namespace odbctest
