// The engine's own bound on its implicit transaction: writes outside an
// explicit transaction are committed after this many rows, so a crash loses
// fewer than that many finished rows.
#pragma once

#include <cstdint>

#include "engine/session/ImplicitCommit.h"

namespace reliability {

inline constexpr std::int64_t kImplicitCommitRows = engine::kImplicitCommitRows;

}  // namespace reliability
