// The bound of the engine's implicit transaction: outside BeginTrans, the
// written rows are committed after this many (engine/session/DatabaseFile.h), so a
// crash of the process loses fewer finished rows than that. A header of its
// own, so that checks of the engine read the bound without reaching SQLite.
#pragma once

namespace engine {

inline constexpr int kImplicitCommitRows = 10000;

}  // namespace engine
