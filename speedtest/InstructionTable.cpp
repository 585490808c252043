/*
 * Turns two callgrind counts per contender into instructions per row and prints them as a table,
 * first as counts and then as ratios to the best C program's figures. PerRow is where the
 * subtraction and division happen. WriteBlock prints one line per contender, with a column per
 * stage plus the whole run. CheckInstructionTargets compares the named contenders' whole-run
 * ratios with their limits.
 */
#include "speedtest/InstructionTable.h"

#include <array>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "speedtest/Contenders.h"
#include "speedtest/ReportWriters.h"
#include "speedtest/Statistics.h"

namespace speedtest {
namespace {

constexpr int LabelWidth = 27;
constexpr int FigureWidth = 10;

struct WholeRunTarget {
  std::string_view Contender;
  double Highest;
};

// Each target caps a contender's whole-run instructions per row at Highest times the best C
// program's.
constexpr std::array<WholeRunTarget, 2> WholeRunTargets{{{TempixName, 1.4}, {RapaloName, 1.25}}};

std::string LabelOf(const std::string& Name) {
  const std::optional<Contender> Known = FindContender(Name);
  return Known ? std::string(Known->Label) : Name;
}

// Returns nothing when no contender has the best C name or when that contender failed. This blanks
// every ratio and skips every target check.
std::optional<InstructionsPerRow> BestPerRow(const InstructionCounts& Counts) {
  for (const ContenderInstructions& Each : Counts.Contenders)
    if (Each.Name == BestCName)
      return PerRow(Each, Counts.Records);
  return std::nullopt;
}

// Whole numbers grouped by thousands (3,904), others with their decimals;
// blank when missing.
std::string Shown(std::optional<double> Figure, int Decimals) {
  // Rounds to the nearest whole number before grouping, so 3903.6 becomes 3,904.
  if (Figure && Decimals == 0)
    return FormatCount(std::llround(*Figure));
  return FormatNumber(Figure, Decimals);
}

template <typename FigureOf>
void WriteBlock(std::ostream& Out, const InstructionCounts& Counts, const char* Title, int Decimals,
                FigureOf Figure, bool WithFailures) {
  Out << Title << '\n';
  for (const ContenderInstructions& Each : Counts.Contenders) {
    const std::optional<InstructionsPerRow> Mine = PerRow(Each, Counts.Records);
    // The ratio block passes false, so a failed contender shows its reason only once, in the count
    // block.
    if (!Mine && !WithFailures)
      continue;
    Out << std::left << std::setw(LabelWidth) << "  " + LabelOf(Each.Name) << std::right;
    if (!Mine) {
      Out << "failed: " << Each.Failure << '\n';
      continue;
    }
    // Index runs up to StageCount inclusive, which adds the whole-run column after the stages.
    for (std::size_t Index = 0; Index <= StageCount; ++Index)
      Out << std::setw(FigureWidth) << Shown(Figure(*Mine, Index), Decimals);
    Out << '\n';
  }
}

// Stage Index, or the whole run for Index == StageCount.
double Column(const InstructionsPerRow& Row, std::size_t Index) {
  return Index < StageCount ? Row.Stages[Index] : Row.WholeRun;
}

}  // namespace

std::optional<InstructionsPerRow> PerRow(const ContenderInstructions& Contender,
                                         const std::array<std::int64_t, 2>& Records) {
  // Also returns nothing unless the second count is larger, since the division needs a positive
  // row difference.
  if (!Contender.Failure.empty() || Records[1] <= Records[0])
    return std::nullopt;
  const double Rows = static_cast<double>(Records[1] - Records[0]);
  // Records 20000 and 40000 with whole runs of 100,000,000 and 180,000,000 instructions give
  // (180,000,000 - 100,000,000) / 20,000 = 4,000 per row. Converting to double before subtracting
  // lets a smaller second count come out negative instead of wrapping as unsigned.
  const auto Difference = [Rows](std::uint64_t Fewer, std::uint64_t More) {
    return (static_cast<double>(More) - static_cast<double>(Fewer)) / Rows;
  };
  InstructionsPerRow Row;
  for (std::size_t Index = 0; Index < StageCount; ++Index)
    Row.Stages[Index] = Difference(Contender.Counted[0].Stages[Index], Contender.Counted[1].Stages[Index]);
  Row.WholeRun = Difference(Contender.Counted[0].WholeRun, Contender.Counted[1].WholeRun);
  return Row;
}

void WriteInstructionTable(std::ostream& Out, const InstructionCounts& Counts) {
  Out << "instructions per row: callgrind's count at " << FormatCount(Counts.Records[1]) << " records less its count at "
      << FormatCount(Counts.Records[0]) << ", divided by the " << FormatCount(Counts.Records[1] - Counts.Records[0])
      << " rows between\n";
  Out << std::setw(LabelWidth) << "";
  for (Stage S : AllStages)
    Out << std::setw(FigureWidth) << StageName(S);
  Out << std::setw(FigureWidth) << "whole run" << '\n';

  WriteBlock(Out, Counts, "instructions per row", 0, Column, true);
  const std::optional<InstructionsPerRow> Best = BestPerRow(Counts);
  WriteBlock(Out, Counts, "ratio to the best C program", 2,
             [&Best](const InstructionsPerRow& Row, std::size_t Index) -> std::optional<double> {
               if (!Best)
                 return std::nullopt;
               return Ratio(Column(Row, Index), Column(*Best, Index));
             },
             false);
  Out << "  whole run: the total, then closing the file and the program's exit\n";
}

std::vector<TargetCheck> CheckInstructionTargets(const InstructionCounts& Counts) {
  std::vector<TargetCheck> Checks;
  const std::optional<InstructionsPerRow> Best = BestPerRow(Counts);
  if (!Best)
    return Checks;
  // Only contenders named in WholeRunTargets are checked, once for each target naming them.
  for (const WholeRunTarget& Target : WholeRunTargets)
    for (const ContenderInstructions& Each : Counts.Contenders) {
      if (Each.Name != Target.Contender)
        continue;
      const std::optional<InstructionsPerRow> Mine = PerRow(Each, Counts.Records);
      // A failed contender, or a best figure at or below zero, gives no check; this also keeps the
      // division away from zero.
      if (!Mine || Best->WholeRun <= 0.0)
        continue;
      const double Times = Mine->WholeRun / Best->WholeRun;
      const std::string Label = LabelOf(Each.Name);
      // The label is cut at its first " (" so only its leading name appears. The check passes at
      // or under the limit: 5,000 against 4,000 per row is 1.25x, which passes a 1.25 target.
      Checks.push_back({Label.substr(0, Label.find(" (")) + " whole run " + FormatNumber(Times, 2) +
                            "x the best C program's instructions per row (target " +
                            FormatNumber(Target.Highest, 2) + "x)",
                        Times <= Target.Highest});
    }
  return Checks;
}

}  // namespace speedtest
