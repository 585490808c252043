// The command line of speedtest:
//   speedtest [--records 1000,10000,...] [--runs N] [--out DIR]
//             [--contenders tempix,rapalo,...] [--tempix PATH] [--rapalo PATH]
//             [--bestc PATH]
// compares the contenders;
//   speedtest --instructions [--records 20000,40000] [--out DIR] [--contenders ...]
//             [--tempix PATH] [--rapalo PATH] [--bestc PATH]
// counts their instructions per row under callgrind (InstructionRuns.h, InstructionTable.h); the
// form that speedtest uses on itself,
//   speedtest --contender NAME --records N
// runs one contender once in the current folder and prints its report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace speedtest {

// The largest count that the programs' windows accept; above it Tempix and
// Rapalo are run with --no-limit.
inline constexpr std::int64_t WindowRecordLimit = 100000;

struct ComparisonOptions {
  std::vector<std::int64_t> Records{10000};
  int Runs = 5;
  std::filesystem::path OutFolder = ".";
  std::vector<std::string> Contenders;  // names, in the table's order
  std::filesystem::path TempixProgram;
  std::filesystem::path RapaloProgram;
  std::filesystem::path BestCProgram;
  // Why the server contenders cannot run (no server could be started), or
  // empty.
  std::string ServerFailure;
};

// Which.Records holds the two counts, the smaller first (20,000 and 40,000
// unless given); the table also goes to Which.OutFolder; Which.Runs is the
// runs at each count (kInstructionRuns unless given), of which each stage's
// median counts.
inline constexpr int kInstructionRuns = 3;

struct InstructionOptions {
  ComparisonOptions Which;
};

struct ContenderOptions {
  std::string Name;
  std::int64_t Records = 10000;
};

struct HelpRequest {};

using ParsedCommandLine =
    std::variant<ComparisonOptions, ContenderOptions, InstructionOptions, HelpRequest>;

// The arguments after the program's name. Defaults fill in what is not
// given (DefaultTempix, DefaultRapalo and DefaultBestC for the programs'
// paths). Throws std::invalid_argument with a message for the user.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> Arguments,
                                   const std::filesystem::path& DefaultTempix,
                                   const std::filesystem::path& DefaultRapalo,
                                   const std::filesystem::path& DefaultBestC);

// A list of counts such as "1000,10000"; each a whole number from 1 to
// 2^31-1. Throws std::invalid_argument.
std::vector<std::int64_t> ParseRecordCounts(std::string_view Text);

extern const std::string_view Usage;

}  // namespace speedtest
