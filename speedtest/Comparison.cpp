/*
 * Turns the chosen contenders into command lines, runs each as a child process for every record
 * count and round, and gathers timing samples or a one-line failure per contender. RunCount first
 * asks MissingProgram whether each contender can run, then rotates the order every round and calls
 * RunOnce, which runs the child in a fresh TempFolder and parses its report. A failure stored in a
 * contender's entry makes every later round of that count skip it.
 */
#include "speedtest/Comparison.h"

#include <unistd.h>

#include <exception>
#include <ostream>
#include <utility>

#include "speedtest/ChildProcess.h"
#include "speedtest/ContenderReport.h"
#include "speedtest/ReportWriters.h"
#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

// Any name other than tempix or rapalo maps to the best C program; callers only reach here for
// DaoProgram and CProgram contenders, which the table limits to those three.
const std::filesystem::path& ProgramOf(const Contender& Chosen, const ComparisonOptions& Options) {
  if (Chosen.Name == TempixName)
    return Options.TempixProgram;
  return Chosen.Name == RapaloName ? Options.RapaloProgram : Options.BestCProgram;
}

}  // namespace

std::string MissingProgram(const Contender& Chosen, const ComparisonOptions& Options) {
  // Server contenders get whatever ServerFailure holds, so they run only when it is empty.
  if (Chosen.OnServer)
    return Options.ServerFailure;
  // A self-invoked contender runs the speedtest program itself, so there is no program to look
  // for.
  if (Chosen.Kind == ContenderKind::SelfInvoked)
    return "";
  const std::filesystem::path& Program = ProgramOf(Chosen, Options);
  if (access(Program.c_str(), X_OK) == 0)
    return "";
  return "no program at " + Program.string() + " (build the " + Program.filename().string() +
         " target or pass --" + std::string(Chosen.Name) + " PATH)";
}

std::vector<std::string> ContenderCommand(const Contender& Chosen, std::int64_t Records,
                                          const ComparisonOptions& Options,
                                          const std::filesystem::path& Self) {
  if (Chosen.Kind == ContenderKind::SelfInvoked)
    return {Self.string(), "--contender", std::string(Chosen.Name), "--records",
            std::to_string(Records)};
  if (Chosen.Kind == ContenderKind::CProgram)
    return {ProgramOf(Chosen, Options).string(), "--records", std::to_string(Records)};
  std::vector<std::string> Command{ProgramOf(Chosen, Options).string(), "--headless", "--records",
                                   std::to_string(Records), "--json"};
  // Only counts above WindowRecordLimit add --no-limit; a count equal to the limit runs without
  // it.
  if (Records > WindowRecordLimit)
    Command.emplace_back("--no-limit");
  return Command;
}

Comparison::Comparison(ComparisonOptions Options, std::filesystem::path Self, std::ostream& Progress)
    : Options_(std::move(Options)), Self_(std::move(Self)), Progress_(Progress) {}

std::vector<CountRuns> Comparison::Run() {
  std::vector<CountRuns> All;
  for (std::int64_t Records : Options_.Records)
    All.push_back(RunCount(Records));
  return All;
}

CountRuns Comparison::RunCount(std::int64_t Records) {
  std::vector<Contender> Chosen;
  CountRuns Runs{Records, {}};
  for (const std::string& Name : Options_.Contenders) {
    // Dereferenced unchecked, so every name in Options_.Contenders must be a known contender.
    Chosen.push_back(*FindContender(Name));
    ContenderRuns Entry{Name, {}, false, {}};
    Entry.Failure = MissingProgram(Chosen.back(), Options_);
    Runs.Contenders.push_back(std::move(Entry));
  }

  const std::size_t Count = Chosen.size();
  for (int Round = 0; Round < Options_.Runs; ++Round) {
    for (std::size_t Turn = 0; Turn < Count; ++Turn) {
      // The start shifts by one per round: with three contenders, round 0 runs 0,1,2, round 1 runs
      // 1,2,0 and round 2 runs 2,0,1.
      const std::size_t Index = (Turn + static_cast<std::size_t>(Round)) % Count;
      ContenderRuns& Entry = Runs.Contenders[Index];
      if (!Entry.Failure.empty())
        continue;
      Progress_ << "[" << FormatCount(Records) << " records] run " << Round + 1 << "/"
                << Options_.Runs << ": " << Chosen[Index].Name << " ... " << std::flush;
      RunOnce(Chosen[Index], Records, Entry);
      // An empty failure after RunOnce means it pushed a sample, so Samples.back() is this run's.
      if (Entry.Failure.empty())
        Progress_ << FormatNumber(Entry.Samples.back().Times[Stage::Total], 1) << " ms, "
                  << FormatNumber(static_cast<double>(Entry.Samples.back().PeakKibibytes) / 1024.0, 1)
                  << " MiB\n";
      else
        Progress_ << "failed: " << Entry.Failure << '\n';
    }
  }
  return Runs;
}

void Comparison::RunOnce(const Contender& Chosen, std::int64_t Records, ContenderRuns& Into) {
  try {
    // Each run gets a new folder, removed when this scope ends, so no run sees a database file
    // left by another.
    const TempFolder Folder;
    const ChildResult Result =
        RunChild(ContenderCommand(Chosen, Records, Options_, Self_), Folder.Path());
    if (!Result.Succeeded()) {
      Into.Failure = Result.Failure();
      return;
    }
    const ContenderReport Report = ParseContenderReport(Result.Output);
    // A contender that quietly ran a different count would skew the per-row figures, so the run
    // counts as failed.
    if (Report.Records != Records) {
      Into.Failure = "ran " + std::to_string(Report.Records) + " records instead of " +
                     std::to_string(Records);
      return;
    }
    Into.NoLimit = Report.NoLimit;
    Into.Samples.push_back({Report.Times, Result.PeakKibibytes});
  } catch (const std::exception& Error) {
    Into.Failure = Error.what();
  }
}

}  // namespace speedtest
