/*
 * Takes a snapshot of live engine objects, BSTRs and SAFEARRAYs. The engine count comes from an
 * exported hook looked up in an engine library that is already loaded, so taking a snapshot never
 * loads the engine itself.
 */
#include "reliability/support/LiveCounts.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"

namespace reliability {
namespace {

using LiveObjectsFn = long (*)();

int FindEngine(dl_phdr_info* info, size_t, void* found) {
  const char* name = info->dlpi_name;
  if (name != nullptr && std::strstr(name, "libdaoengine") != nullptr) {
    *static_cast<std::string*>(found) = name;
    // Returning 1 stops dl_iterate_phdr at the first loaded module whose path contains the engine
    // library's name.
    return 1;
  }
  return 0;
}

// The engine's test hook, once the class registry has loaded the engine.
LiveObjectsFn EngineHook() {
  std::string path;
  dl_iterate_phdr(FindEngine, &path);
  if (path.empty()) return nullptr;
  // RTLD_NOLOAD opens only a library already in the process. A missing module or symbol gives
  // nullptr, which leaves engineObjects at 0.
  void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto hook = reinterpret_cast<LiveObjectsFn>(dlsym(library, "DaoEngineLiveObjects"));
  dlclose(library);  // drops the reference RTLD_NOLOAD added; the engine stays loaded
  return hook;
}

}  // namespace

LiveCounts LiveCounts::Now() {
  LiveCounts counts;
  if (const LiveObjectsFn hook = EngineHook()) counts.engineObjects = hook();
  counts.bstrs = OleLiveBstrCount();
  counts.safeArrays = OleLiveSafeArrayCount();
  return counts;
}

std::string LiveCounts::Describe() const {
  return "engine objects " + std::to_string(engineObjects) + ", BSTRs " + std::to_string(bstrs) + ", SAFEARRAYs " +
         std::to_string(safeArrays);
}

}  // namespace reliability
