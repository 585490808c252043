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
    {TempixName, Stage::Fill, 1.2},
    {TempixName, Stage::Forward, 1.5},
    {TempixName, Stage::Backward, 1.5},
    {RapaloName, Stage::Fill, 1.15},
    {RapaloName, Stage::Forward, 1.5},
    {RapaloName, Stage::Backward, 1.5},
}};

const ContenderSummary* Find(const CountSummary& Summary, std::string_view Name) {
  for (const ContenderSummary& Line : Summary.Contenders)
    if (Line.Name == Name && Line.Runs > 0)
      return &Line;
  return nullptr;
}

std::string ShortLabel(std::string_view Name) {
  const std::string Label(FindContender(Name)->Label);
  return Label.substr(0, Label.find(" ("));
}

}  // namespace

std::vector<TargetCheck> CheckTargets(const CountSummary& Summary) {
  std::vector<TargetCheck> Checks;
  for (const RatioTarget& Target : RatioTargets) {
    const ContenderSummary* Line = Find(Summary, Target.Contender);
    if (!Line || !(*Line)[Target.Checked].RatioToReference)
      continue;
    const double Ratio = *(*Line)[Target.Checked].RatioToReference;
    Checks.push_back({ShortLabel(Target.Contender) + " " + std::string(StageName(Target.Checked)) +
                          " " + FormatNumber(Ratio, 2) + "x the reference (target " +
                          FormatNumber(Target.Highest, 2) + "x)",
                      Ratio <= Target.Highest});
  }
  for (std::string_view Ours : {TempixName, RapaloName}) {
    const ContenderSummary* Line = Find(Summary, Ours);
    if (!Line)
      continue;
    for (std::string_view Peer : {SqliteCppName, QtSqlName}) {
      const ContenderSummary* Other = Find(Summary, Peer);
      if (!Other)
        continue;
      std::string Behind;
      for (Stage S : AllStages) {
        const auto& Mine = (*Line)[S].MedianMilliseconds;
        const auto& Theirs = (*Other)[S].MedianMilliseconds;
        if (Mine && Theirs && *Mine >= *Theirs)
          Behind += (Behind.empty() ? "" : ", ") + std::string(StageName(S));
      }
      Checks.push_back({ShortLabel(Ours) + " ahead of " + ShortLabel(Peer) + " on every stage" +
                            (Behind.empty() ? "" : " (behind on " + Behind + ")"),
                        Behind.empty()});
    }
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
