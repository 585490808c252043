/*
 * Reads a callgrind profile of combined dumps into its parts and turns those parts into per-stage
 * instruction counts. ParseCallgrindParts walks the text line by line, opening a part at each
 * "part:" line and recording that part's trigger and total. SplitStages then checks that the parts
 * are the stage marks in AllStages order followed by program termination, and adds them up. Both
 * throw std::runtime_error naming the part at fault, with parts counted from 1.
 */
#include "speedtest/CallgrindProfile.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace speedtest {
namespace {

constexpr std::string_view PartKey = "part:";
constexpr std::string_view TriggerKey = "desc: Trigger: ";
constexpr std::string_view TotalsKey = "totals:";
constexpr std::string_view MarkTrigger = "Client Request: ";
constexpr std::string_view EndTrigger = "Program termination";

std::string PartName(std::size_t Index) { return "part " + std::to_string(Index + 1) + " of the profile"; }

// The first whole number after the key, e.g. "totals: 29046402".
std::uint64_t TotalOf(std::string_view Line, std::size_t Index) {
  // Skips the key and any blanks, then requires digits that either end the line or are followed by
  // a blank. "totals: 29046402" gives 29046402, while "totals: 12x" or a line of only blanks
  // throws.
  std::string_view Figure = Line.substr(TotalsKey.size());
  // min turns npos, which a line of only blanks produces, into removing everything, so from_chars
  // then sees an empty figure and fails.
  Figure.remove_prefix(std::min(Figure.find_first_not_of(' '), Figure.size()));
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Figure.data(), Figure.data() + Figure.size(), Value);
  if (Error != std::errc() || (End != Figure.data() + Figure.size() && *End != ' '))
    throw std::runtime_error(PartName(Index) + " has no whole number of instructions: \"" + std::string(Line) +
                             "\"");
  return Value;
}

}  // namespace

std::vector<ProfilePart> ParseCallgrindParts(std::string_view Profile) {
  std::vector<ProfilePart> Parts;
  std::vector<bool> HasTotal;
  // HasTotal runs parallel to Parts, so a real total of 0 is told apart from a total that was
  // never read.
  const auto StartPart = [&] {
    Parts.emplace_back();
    HasTotal.push_back(false);
  };
  while (!Profile.empty()) {
    const std::size_t End = Profile.find('\n');
    std::string_view Line = Profile.substr(0, End);
    // The last line may lack a newline; in that case the whole rest of the text is consumed.
    Profile.remove_prefix(End == std::string_view::npos ? Profile.size() : End + 1);
    if (!Line.empty() && Line.back() == '\r')
      Line.remove_suffix(1);
    const bool Heads = Line.starts_with(TriggerKey) || Line.starts_with(TotalsKey);
    // A trigger or total seen before any "part:" line opens the first part itself. Lines of any
    // other kind are ignored.
    if (Line.starts_with(PartKey) || (Heads && Parts.empty()))  // one dump alone has no "part:"
      StartPart();
    if (Line.starts_with(TriggerKey)) {
      // A later trigger line in the same part replaces the earlier one.
      Parts.back().Trigger = std::string(Line.substr(TriggerKey.size()));
    } else if (Line.starts_with(TotalsKey)) {
      Parts.back().Instructions = TotalOf(Line, Parts.size() - 1);
      HasTotal.back() = true;
    }
  }
  if (Parts.empty())
    throw std::runtime_error("the profile has no part (is it a callgrind profile?)");
  for (std::size_t Index = 0; Index < Parts.size(); ++Index) {
    if (Parts[Index].Trigger.empty())
      throw std::runtime_error(PartName(Index) + " names no trigger (\"desc: Trigger:\")");
    if (!HasTotal[Index])
      throw std::runtime_error(PartName(Index) + " has no total (\"totals:\")");
  }
  return Parts;
}

StageInstructions SplitStages(const std::vector<ProfilePart>& Parts) {
  StageInstructions Split;
  for (std::size_t Index = 0; Index < StageCount; ++Index) {
    const std::string Expected = std::string(MarkTrigger) + std::string(StageName(AllStages[Index]));
    // Part Index must read "Client Request: " followed by that stage's name. For example, if fill
    // is second in AllStages, the second part must read "Client Request: fill".
    if (Index >= Parts.size() || Parts[Index].Trigger != Expected)
      throw std::runtime_error(
          PartName(Index) + " is " + (Index < Parts.size() ? "\"" + Parts[Index].Trigger + "\"" : "missing") +
          " where the end of the " + std::string(StageName(AllStages[Index])) +
          " stage belongs (does the contender mark its stages?)");
    const std::uint64_t Own = Parts[Index].Instructions;
    Split.WholeRun += Own;
    // The total stage gets the running sum of every part up to and including its own, while each
    // other stage keeps its own figure. Parts of 10, 20, 30, 40 and 5 instructions give the total
    // 105.
    if (AllStages[Index] == Stage::Total)
      Split.Stages[Index] = Split.WholeRun;
    else
      Split.Stages[Index] = Own;
  }
  // Exactly one part must follow the marks, and it must be program termination. Its instructions
  // go only into WholeRun: 105 plus 7 gives 112.
  if (Parts.size() != StageCount + 1 || Parts.back().Trigger != EndTrigger)
    throw std::runtime_error("the profile has " + std::to_string(Parts.size()) + " parts where the five marks and \"" +
                             std::string(EndTrigger) + "\" belong");
  Split.WholeRun += Parts.back().Instructions;
  return Split;
}

}  // namespace speedtest
