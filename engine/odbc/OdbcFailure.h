// The engine's errors for ODBC's failures, declared apart from the engine's
// error types: unixODBC's headers and the OLE runtime's both define
// Windows' type names (ULONG, ...), so files that speak ODBC include this
// and nothing of the runtime.
#pragma once

#include <string>

namespace engine {

// Throws DAO's 3146 "ODBC--call failed." with reason (the driver's
// diagnostic) as its detail.
[[noreturn]] void ThrowOdbcFailure(const std::string& reason);
// Throws 3151 "ODBC--connection to '<source>' failed.": source is the data
// source's or the driver's name, never the connect text.
[[noreturn]] void ThrowOdbcConnectionFailure(const std::string& source, const std::string& reason);
// Throws 3059 "Operation canceled by user." (a call cancelled or timed out).
[[noreturn]] void ThrowOdbcCancelled(const std::string& reason);
// Throws 3027: a linked table without a unique integer key is read-only.
[[noreturn]] void ThrowOdbcReadOnly(const std::string& table);

}  // namespace engine
