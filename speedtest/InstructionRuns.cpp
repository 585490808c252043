/*
 * Counts instructions per contender by running this program's contender command under callgrind,
 * several times at each of two record counts. Each run gets its own temporary folder as working
 * directory and profile location. Its printed report is parsed to confirm the record count, and
 * its profile is split into per-stage counts. The runs at one count are reduced to a per-stage
 * median. Any exception while counting a contender is recorded as its failure and ends that
 * contender, while the others go on.
 */
#include "speedtest/InstructionRuns.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "speedtest/ChildProcess.h"
#include "speedtest/Comparison.h"
#include "speedtest/ContenderReport.h"
#include "speedtest/ReportWriters.h"
#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

// Reads the whole profile as bytes; a missing file means callgrind wrote none, which is what the
// message says.
std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In)
    throw std::runtime_error("callgrind wrote no profile at " + File.string());
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

StageInstructions CountOnce(const Contender& Chosen, std::int64_t Records, const InstructionOptions& Options,
                            const std::filesystem::path& Self, const std::filesystem::path& Valgrind) {
  const TempFolder Folder;
  const std::filesystem::path Profile = Folder.Path() / "callgrind.out";
  const ChildResult Result = RunChild(
      UnderCallgrind(Valgrind, Profile, ContenderCommand(Chosen, Records, Options.Which, Self)), Folder.Path());
  if (!Result.Succeeded())
    throw std::runtime_error(Result.Failure());
  const ContenderReport Report = ParseContenderReport(Result.Output);
  // A report for another record count means the child did not run what was asked, so the run is
  // refused rather than counted.
  if (Report.Records != Records)
    throw std::runtime_error("ran " + std::to_string(Report.Records) + " records instead of " +
                             std::to_string(Records));
  return SplitStages(ParseCallgrindParts(ReadFile(Profile)));
}

// Each stage's median over the runs (and the whole run's): a run's count
// moves a little with the engine's time-driven commits, which come more
// often the slower callgrind makes the program.
StageInstructions MedianOf(std::vector<StageInstructions> Runs) {
  const auto Middle = [&](auto Field) {
    std::vector<std::uint64_t> Values;
    for (const StageInstructions& Run : Runs)
      Values.push_back(Field(Run));
    // nth_element places the middle value at index size/2. For an even number of runs that is the
    // upper of the two middle values; for example, counts 10, 12, 14 and 20 give 14.
    std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Values.size() / 2), Values.end());
    return Values[Values.size() / 2];
  };
  StageInstructions Median;
  // Each stage and the whole run get their own median, so the result's fields may come from
  // different runs.
  for (std::size_t Stage = 0; Stage < Median.Stages.size(); ++Stage)
    Median.Stages[Stage] = Middle([&](const StageInstructions& Run) { return Run.Stages[Stage]; });
  Median.WholeRun = Middle([](const StageInstructions& Run) { return Run.WholeRun; });
  return Median;
}

}  // namespace

std::filesystem::path FindValgrind() {
  const char* Path = std::getenv("PATH");
  // Folders are tried in PATH order, and an empty entry stands for the current folder. For
  // example, "/opt/bin::/usr/bin" tries /opt/bin/valgrind, then ./valgrind, then
  // /usr/bin/valgrind.
  std::string_view Folders = Path != nullptr ? Path : "/usr/bin:/bin";
  while (true) {
    const std::size_t Colon = Folders.find(':');
    const std::string_view Folder = Folders.substr(0, Colon);
    const std::filesystem::path Candidate = std::filesystem::path(Folder.empty() ? "." : Folder) / "valgrind";
    if (access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
    // The last entry has no colon after it, so trying it ends the search.
    if (Colon == std::string_view::npos)
      break;
    Folders.remove_prefix(Colon + 1);
  }
  throw std::runtime_error("no valgrind on PATH (Debian's valgrind package holds it)");
}

std::vector<std::string> UnderCallgrind(const std::filesystem::path& Valgrind, const std::filesystem::path& Profile,
                                        const std::vector<std::string>& Command) {
  // --combine-dumps=yes puts all of a run's dumps into the one profile file, so ReadFile finds
  // every stage mark there.
  std::vector<std::string> Line{Valgrind.string(), "--tool=callgrind", "--combine-dumps=yes",
                                "--callgrind-out-file=" + Profile.string()};
  Line.insert(Line.end(), Command.begin(), Command.end());
  return Line;
}

InstructionCounts CountInstructions(const InstructionOptions& Options, const std::filesystem::path& Self,
                                    const std::filesystem::path& Valgrind, std::ostream& Progress) {
  InstructionCounts Counts;
  // at throws std::out_of_range unless at least two record counts were given; the first is taken
  // as the smaller.
  Counts.Records = {Options.Which.Records.at(0), Options.Which.Records.at(1)};
  for (const std::string& Name : Options.Which.Contenders) {
    const Contender Chosen = *FindContender(Name);
    // Failure starts as what MissingProgram reports, so a contender whose program is missing is
    // never run.
    ContenderInstructions Entry{Name, MissingProgram(Chosen, Options.Which), {}};
    // A failure at the first count stops this loop, leaving the second count unrun.
    for (std::size_t Index = 0; Index < 2 && Entry.Failure.empty(); ++Index) {
      Progress << "[callgrind] " << Name << ", " << FormatCount(Counts.Records[Index]) << " records ... "
               << std::flush;
      try {
        std::vector<StageInstructions> Runs;
        for (int Run = 0; Run < Options.Which.Runs; ++Run) {
          Runs.push_back(CountOnce(Chosen, Counts.Records[Index], Options, Self, Valgrind));
          Progress << (Run == 0 ? "" : ", ") << FormatCount(static_cast<std::int64_t>(Runs.back().WholeRun))
                   << std::flush;
        }
        Entry.Counted[Index] = MedianOf(std::move(Runs));
        Progress << " instructions\n";
      } catch (const std::exception& Error) {
        Entry.Failure = Error.what();
        Progress << "failed: " << Entry.Failure << '\n';
      }
    }
    Counts.Contenders.push_back(std::move(Entry));
  }
  return Counts;
}

}  // namespace speedtest
