// Finding the class registries: the override, the build tree's, or the
// user's over the system's beside the installed runtime.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ole/ClassRegistryLocations_internal.h"

// The build tree's registry and the folder where the build puts this
// library: a runtime loaded from that folder is the build's own.
#ifndef OLE_BUILD_CLASS_REGISTRY
#error "OLE_BUILD_CLASS_REGISTRY must name the build tree's registry file"
#endif
#ifndef OLE_BUILD_LIBRARY_FOLDER
#error "OLE_BUILD_LIBRARY_FOLDER must name the folder where the build puts the runtime"
#endif
// An installed runtime's registries: this relative path below the user's
// data folder and below the runtime's own folder.
#ifndef OLE_CLASS_REGISTRY_NAME
#error "OLE_CLASS_REGISTRY_NAME must name the installed registries' path, e.g. tempix/ole-classes.reg"
#endif

namespace ole_internal {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRegistryName = OLE_CLASS_REGISTRY_NAME;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The folder that holds this library, as it was loaded; empty when the
// loader cannot tell.
fs::path RuntimeFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&RuntimeFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const fs::path library = fs::absolute(info.dli_fname, error);
  return error ? fs::path() : library.lexically_normal().parent_path();
}

struct RuntimeLocation {
  bool InBuildTree = false;
  fs::path SystemRegistry;
};

const RuntimeLocation& Location() {
  static const RuntimeLocation location = [] {
    RuntimeLocation found;
    const fs::path folder = RuntimeFolder();
    std::error_code error;
    found.InBuildTree = !folder.empty() && fs::equivalent(folder, OLE_BUILD_LIBRARY_FOLDER, error);
    if (!folder.empty()) found.SystemRegistry = folder / kRegistryName;
    return found;
  }();
  return location;
}

}  // namespace

std::string UserClassRegistry() {
  fs::path data = Environment("XDG_DATA_HOME");
  if (!data.is_absolute()) {
    const fs::path home = Environment("HOME");
    if (!home.is_absolute()) return {};
    data = home / ".local/share";
  }
  return (data / kRegistryName).lexically_normal().string();
}

ClassRegistries CurrentClassRegistries() {
  const std::string configured = Environment("OLE_CLASS_REGISTRY");
  if (!configured.empty()) return {{configured}, configured};
  const RuntimeLocation& location = Location();
  if (location.InBuildTree) return {{OLE_BUILD_CLASS_REGISTRY}, OLE_BUILD_CLASS_REGISTRY};

  ClassRegistries registries;
  if (std::string user = UserClassRegistry(); !user.empty()) registries.Read.push_back(std::move(user));
  registries.Written = location.SystemRegistry.string();
  if (!registries.Written.empty()) registries.Read.push_back(registries.Written);
  return registries;
}

}  // namespace ole_internal
