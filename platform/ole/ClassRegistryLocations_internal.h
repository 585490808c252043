// Where the class registries are: the ones read, in order, and the one that
// registrations write to. The lookup order is documented in
// platform/ole/ClassRegistry.h.
#pragma once

#include <string>
#include <vector>

namespace ole_internal {

struct ClassRegistries {
  std::vector<std::string> Read;  // the first that names a class serves it
  std::string Written;            // where CoRegisterInprocServer writes
};

// Reads the environment on every call; the runtime's own location once.
ClassRegistries CurrentClassRegistries();

// $XDG_DATA_HOME/tempix/ole-classes.reg (the build's OLE_CLASS_REGISTRY_NAME
// below it), or the same below $HOME/.local/share when XDG_DATA_HOME is unset
// or not absolute; "" when neither gives a folder.
std::string UserClassRegistry();

}  // namespace ole_internal
