// The bound in rows of the engine's implicit transaction: outside
// BeginTrans, the written rows are committed after this many, and once they
// are older than the engine's delay (engine/session/DatabaseFile.h,
// WriteBehind.h), so a crash of the process loses rows younger than the
// delay, fewer than this many. A header of its own, so that checks of the
// engine read the bound without reaching SQLite.
#pragma once

namespace engine {

inline constexpr int kImplicitCommitRows = 10000;

}  // namespace engine
