// The end of one stage of a speed-test run, marked for callgrind.
//
// Under `valgrind --tool=callgrind` each mark closes one part of the profile
// (a dump whose trigger names the stage), so that `speedtest --instructions`
// counts every stage's instructions apart. Outside valgrind a mark is a
// handful of instructions that change nothing. Every contender marks the
// ends of its stages in their order: "define", "fill", "forward",
// "backward", "total".
#pragma once

#include <valgrind/callgrind.h>

namespace profiling {

// stage: a string that outlives the call (a literal).
inline void MarkStageEnd(const char* stage) noexcept { CALLGRIND_DUMP_STATS_AT(stage); }

}  // namespace profiling
