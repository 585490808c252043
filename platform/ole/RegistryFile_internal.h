// The class registry file: lines "{CLSID} /absolute/path/to/server.so";
// blank lines and lines starting with '#' are kept as they are and ignored.
#pragma once

#include <optional>
#include <string>

#include "platform/ole/Types.h"

namespace ole_internal {

// The library registered for clsid; nullopt when there is none or no file.
std::optional<std::string> FindRegisteredLibrary(const std::string& registryPath, const CLSID& clsid);

// Drops the line of clsid and, when libraryPath is not null, adds a line for
// it. Holds "<registry>.lock" locked over the read and the write, and writes
// a temporary file that replaces the registry by rename, so that readers
// always see a whole file and concurrent registrations are not lost.
HRESULT UpdateRegistry(const std::string& registryPath, const CLSID& clsid, const std::string* libraryPath);

}  // namespace ole_internal
