// The engine's error for a failure of an ODBC call, declared apart from
// the engine's error types: unixODBC's headers and the OLE runtime's both
// define Windows' type names (ULONG, ...), so files that speak ODBC
// include this and nothing of the runtime.
#pragma once

#include <string>

namespace engine {

// Throws DAO's 3146 "ODBC--call failed." with reason as its detail.
[[noreturn]] void ThrowOdbcFailure(const std::string& reason);

}  // namespace engine
