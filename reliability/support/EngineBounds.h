// The engine's own bound on its implicit transaction: writes outside an
// explicit transaction are committed after this many rows (and once they
// are older than the engine's delay, 50 ms for a shared file), so a crash
// loses fewer than that many finished rows.
#pragma once

#include <cstdint>

#include "engine/session/ImplicitCommit.h"

namespace reliability {

inline constexpr std::int64_t kImplicitCommitRows = engine::kImplicitCommitRows;

}  // namespace reliability
