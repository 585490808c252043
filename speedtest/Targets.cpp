/*
 * Turns one record count's summary into checks that are met or missed, and a series of counts into
 * memory checks. Lookups go through Find, which skips any contender without runs, so a check whose
 * contender or figure is absent is dropped rather than missed. CheckTargets gives, in order, the
 * RatioTargets checks against the best C program, at most one server fill check, then one check
 * per pair of our program and peer. CheckMemoryTargets compares each of our programs across the
 * summaries, and WriteTargets prints either list.
 */
#include "speedtest/Targets.h"

#include <array>
#include <ostream>

#include "speedtest/Contenders.h"
#include "speedtest/ReportWriters.h"

namespace speedtest {
namespace {

struct RatioTarget {
  std::string_view Contender;
  Stage Checked;
  double Highest;
};

constexpr std::array<RatioTarget, 6> RatioTargets{{
    {TempixName, Stage::Fill, 1.6},
    {TempixName, Stage::Forward, 1.1},
    {TempixName, Stage::Backward, 1.1},
    {RapaloName, Stage::Fill, 1.4},
    {RapaloName, Stage::Forward, 1.1},
    {RapaloName, Stage::Backward, 1.1},
}};

constexpr std::array<std::string_view, 2> Ours{TempixName, RapaloName};
constexpr std::array<std::string_view, 3> Peers{SqliteCppName, SociName, QtSqlName};

const ContenderSummary* Find(const CountSummary& Summary, std::string_view Name) {
  for (const ContenderSummary& Line : Summary.Contenders)
    if (Line.Name == Name && Line.Runs > 0)
      return &Line;
  return nullptr;
}

// Keeps the label up to its first " ("; a label without one comes back whole, since find then
// gives npos and substr takes everything.
std::string ShortLabel(std::string_view Name) {
  const std::string Label(FindContender(Name)->Label);
  return Label.substr(0, Label.find(" ("));
}

std::string Mebibytes(long Kibibytes) {
  return FormatNumber(static_cast<double>(Kibibytes) / 1024.0, 1) + " MiB";
}

}  // namespace

std::vector<TargetCheck> CheckTargets(const CountSummary& Summary) {
  std::vector<TargetCheck> Checks;
  for (const RatioTarget& Target : RatioTargets) {
    const ContenderSummary* Line = Find(Summary, Target.Contender);
    // A contender without runs, or without a ratio for the stage (as when the best C program has
    // none), gives no check at all.
    if (!Line || !(*Line)[Target.Checked].RatioToBest)
      continue;
    const double Ratio = *(*Line)[Target.Checked].RatioToBest;
    Checks.push_back({ShortLabel(Target.Contender) + " " + std::string(StageName(Target.Checked)) +
                          " " + FormatNumber(Ratio, 2) + "x the best C program (target " +
                          FormatNumber(Target.Highest, 2) + "x)",
                      Ratio <= Target.Highest});
  }
  // On the server, what the engine and ODBC add to PostgreSQL's own C
  // library doing the same statements per row (with the driver's savepoint
  // per row), else to libpq's plain INSERTs when only those ran.
  const ContenderSummary* Engine = Find(Summary, DaoOdbcName);
  const ContenderSummary* Library = Find(Summary, LibpqSavepointName);
  std::string_view LibraryText = "libpq with the same savepoint per row";
  // The savepoint run is preferred; plain libpq is used only when that one has no runs, and the
  // text names whichever was used.
  if (!Library) {
    Library = Find(Summary, LibpqName);
    LibraryText = "libpq";
  }
  if (Engine && Library && (*Engine)[Stage::Fill].MedianMilliseconds && (*Library)[Stage::Fill].MedianMilliseconds) {
    // Median over median: 130 ms for the engine against 100 ms for libpq gives 1.30, which meets
    // the 1.3 target.
    const double Ratio = *(*Engine)[Stage::Fill].MedianMilliseconds / *(*Library)[Stage::Fill].MedianMilliseconds;
    std::string Text = "DAO over ODBC fill " + FormatNumber(Ratio, 2) + "x ";
    Text.append(LibraryText).append(" on the same server (target ").append(FormatNumber(ServerFillTarget, 2)).append("x)");
    Checks.push_back({std::move(Text), Ratio <= ServerFillTarget});
  }
  for (std::string_view Our : Ours) {
    const ContenderSummary* Line = Find(Summary, Our);
    if (!Line)
      continue;
    for (std::string_view Peer : Peers) {
      const ContenderSummary* Other = Find(Summary, Peer);
      if (!Other)
        continue;
      std::string Behind;
      for (Stage S : AllStages) {
        const auto& Mine = (*Line)[S].MedianMilliseconds;
        const auto& Theirs = (*Other)[S].MedianMilliseconds;
        // A tie counts as behind, and a stage whose median is missing on either side counts
        // neither way, so a pair with no shared stage passes.
        if (Mine && Theirs && *Mine >= *Theirs)
          Behind += (Behind.empty() ? "" : ", ") + std::string(StageName(S));
      }
      Checks.push_back({ShortLabel(Our) + " ahead of " + ShortLabel(Peer) + " on every stage" +
                            (Behind.empty() ? "" : " (behind on " + Behind + ")"),
                        Behind.empty()});
    }
  }
  return Checks;
}

std::vector<TargetCheck> CheckMemoryTargets(std::span<const CountSummary> Summaries) {
  std::vector<TargetCheck> Checks;
  for (std::string_view Our : Ours) {
    const ContenderSummary* Smallest = nullptr;
    const ContenderSummary* Largest = nullptr;
    std::int64_t SmallestCount = 0;
    std::int64_t LargestCount = 0;
    int Counts = 0;
    for (const CountSummary& Summary : Summaries) {
      const ContenderSummary* Line = Find(Summary, Our);
      if (!Line || !Line->PeakKibibytes)
        continue;
      ++Counts;
      // The base is the line at the smallest record count, not the smallest peak, while Largest is
      // the largest peak at any count.
      if (!Smallest || Summary.Records < SmallestCount) {
        Smallest = Line;
        SmallestCount = Summary.Records;
      }
      if (!Largest || *Line->PeakKibibytes > *Largest->PeakKibibytes) {
        Largest = Line;
        LargestCount = Summary.Records;
      }
    }
    // With only one count there is nothing to compare, so no check is made.
    if (Counts < 2)
      continue;
    // For example 12288 KiB against 10240 KiB at the smallest count gives 1.2, above
    // FlatMemoryGrowth, so the check is missed.
    const double Growth =
        static_cast<double>(*Largest->PeakKibibytes) / static_cast<double>(*Smallest->PeakKibibytes);
    Checks.push_back({ShortLabel(Our) + " peak memory flat: " + Mebibytes(*Smallest->PeakKibibytes) + " at " +
                          FormatCount(SmallestCount) + " records, at most " + Mebibytes(*Largest->PeakKibibytes) +
                          " (at " + FormatCount(LargestCount) + ", target " + FormatNumber(FlatMemoryGrowth, 2) +
                          "x)",
                      Growth <= FlatMemoryGrowth});
  }
  return Checks;
}

void WriteTargets(std::ostream& Out, const std::vector<TargetCheck>& Checks) {
  if (Checks.empty())
    return;
  Out << "targets\n";
  for (const TargetCheck& Check : Checks)
    Out << "  " << (Check.Met ? "met     " : "MISSED  ") << Check.Text << '\n';
}

}  // namespace speedtest
