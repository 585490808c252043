// In-process server libraries, each loaded once and kept loaded for the life
// of the process. Thread-safe.
#pragma once

#include <string>

#include "platform/ole/ClassRegistry.h"

namespace ole_internal {

// The DllGetClassObject of the server library at path, loading it on first
// use. CO_E_DLLNOTFOUND when it cannot be loaded, CO_E_ERRORINDLL when it
// does not export DllGetClassObject.
HRESULT ServerClassObjectEntry(const std::string& path, DllGetClassObjectFn* entry);

}  // namespace ole_internal
