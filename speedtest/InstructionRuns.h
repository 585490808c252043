// Counts the instructions of each chosen contender: Which.Runs runs under
// `valgrind --tool=callgrind` at each of the two record counts, each in a
// fresh temporary folder, each stage counted as its median over the runs, with the stages' marks read from the profile
// (CallgrindProfile.h). A contender that fails, or whose profile lacks its
// marks, is reported with the reason and counted no further.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "speedtest/InstructionTable.h"
#include "speedtest/Options.h"

namespace speedtest {

// valgrind as found on PATH; throws std::runtime_error when it is not there.
std::filesystem::path FindValgrind();

// The command line that runs Command under callgrind with its profile
// written to Profile, one part per stage mark.
std::vector<std::string> UnderCallgrind(const std::filesystem::path& Valgrind, const std::filesystem::path& Profile,
                                        const std::vector<std::string>& Command);

// Progress goes to Progress, one line per run.
InstructionCounts CountInstructions(const InstructionOptions& Options, const std::filesystem::path& Self,
                                    const std::filesystem::path& Valgrind, std::ostream& Progress);

}  // namespace speedtest
