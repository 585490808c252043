#include "speedtest/InstructionRuns.h"

#include <unistd.h>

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
  if (Report.Records != Records)
    throw std::runtime_error("ran " + std::to_string(Report.Records) + " records instead of " +
                             std::to_string(Records));
  return SplitStages(ParseCallgrindParts(ReadFile(Profile)));
}

}  // namespace

std::filesystem::path FindValgrind() {
  const char* Path = std::getenv("PATH");
  std::string_view Folders = Path != nullptr ? Path : "/usr/bin:/bin";
  while (true) {
    const std::size_t Colon = Folders.find(':');
    const std::string_view Folder = Folders.substr(0, Colon);
    const std::filesystem::path Candidate = std::filesystem::path(Folder.empty() ? "." : Folder) / "valgrind";
    if (access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
    if (Colon == std::string_view::npos)
      break;
    Folders.remove_prefix(Colon + 1);
  }
  throw std::runtime_error("no valgrind on PATH (Debian's valgrind package holds it)");
}

std::vector<std::string> UnderCallgrind(const std::filesystem::path& Valgrind, const std::filesystem::path& Profile,
                                        const std::vector<std::string>& Command) {
  std::vector<std::string> Line{Valgrind.string(), "--tool=callgrind", "--combine-dumps=yes",
                                "--callgrind-out-file=" + Profile.string()};
  Line.insert(Line.end(), Command.begin(), Command.end());
  return Line;
}

InstructionCounts CountInstructions(const InstructionOptions& Options, const std::filesystem::path& Self,
                                    const std::filesystem::path& Valgrind, std::ostream& Progress) {
  InstructionCounts Counts;
  Counts.Records = {Options.Which.Records.at(0), Options.Which.Records.at(1)};
  for (const std::string& Name : Options.Which.Contenders) {
    const Contender Chosen = *FindContender(Name);
    ContenderInstructions Entry{Name, MissingProgram(Chosen, Options.Which), {}};
    for (std::size_t Index = 0; Index < 2 && Entry.Failure.empty(); ++Index) {
      Progress << "[callgrind] " << Name << ", " << FormatCount(Counts.Records[Index]) << " records ... "
               << std::flush;
      try {
        Entry.Counted[Index] = CountOnce(Chosen, Counts.Records[Index], Options, Self, Valgrind);
        Progress << FormatCount(static_cast<std::int64_t>(Entry.Counted[Index].WholeRun)) << " instructions\n";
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
