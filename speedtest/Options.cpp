/*
 * Parses speedtest's command line into one of three requests: help, a single in-process contender
 * run, or a comparison, which --instructions turns into an instruction count. Values are checked
 * as they are read, with list items split on commas and duplicates dropped. Each invalid argument
 * throws std::invalid_argument with a message naming it.
 */
#include "speedtest/Options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>

#include "speedtest/Contenders.h"

namespace speedtest {

const std::string_view Usage =
    "usage: speedtest [--records 1000,10000,...] [--runs N] [--out DIR]\n"
    "                 [--contenders tempix,rapalo,bestc,reference,sqlitecpp,soci,qtsql,libpq,libpqsvp,daoodbc]\n"
    "                 [--tempix PATH] [--rapalo PATH] [--bestc PATH]\n"
    "       speedtest --instructions [--records 20000,40000] [--runs 3] [--out DIR] [--contenders ...]\n"
    "                 [--tempix PATH] [--rapalo PATH] [--bestc PATH]\n"
    "       speedtest --contender reference|sqlitecpp|soci|qtsql [--records N]\n";

namespace {

std::int64_t ParseWholeNumber(std::string_view Text, std::string_view What, std::int64_t Highest) {
  std::int64_t Value = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  // from_chars must consume the whole text, so "10k", " 5" and "+5" fail, as do 0 and anything
  // above Highest.
  if (Text.empty() || Error != std::errc() || Stop != End || Value < 1 || Value > Highest)
    throw std::invalid_argument(std::string(What) + " must be a whole number from 1 to " +
                                std::to_string(Highest) + ", not \"" + std::string(Text) + "\"");
  return Value;
}

std::vector<std::string_view> SplitList(std::string_view Text) {
  std::vector<std::string_view> Items;
  std::size_t Begin = 0;
  while (true) {
    const std::size_t Comma = Text.find(',', Begin);
    // Empty items are kept: "a,,b" gives a, an empty item and b, and empty text gives one empty
    // item, which the callers then reject.
    Items.push_back(Text.substr(Begin, Comma == std::string_view::npos ? Comma : Comma - Begin));
    if (Comma == std::string_view::npos)
      return Items;
    Begin = Comma + 1;
  }
}

std::vector<std::string> ParseContenderList(std::string_view Text) {
  std::vector<std::string> Chosen;
  for (std::string_view Name : SplitList(Text)) {
    if (!FindContender(Name))
      throw std::invalid_argument("unknown contender \"" + std::string(Name) + "\"");
    // A repeated name is kept once, at its first place in the list.
    if (std::find(Chosen.begin(), Chosen.end(), Name) == Chosen.end())
      Chosen.emplace_back(Name);
  }
  return Chosen;
}

}  // namespace

std::vector<std::int64_t> ParseRecordCounts(std::string_view Text) {
  std::vector<std::int64_t> Counts;
  for (std::string_view Item : SplitList(Text)) {
    const std::int64_t Count =
        ParseWholeNumber(Item, "a number of records", std::numeric_limits<std::int32_t>::max());
    // Duplicates drop out, so "20000,20000" yields one count.
    if (std::find(Counts.begin(), Counts.end(), Count) == Counts.end())
      Counts.push_back(Count);
  }
  return Counts;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> Arguments,
                                   const std::filesystem::path& DefaultTempix,
                                   const std::filesystem::path& DefaultRapalo,
                                   const std::filesystem::path& DefaultBestC) {
  ComparisonOptions Comparison;
  Comparison.TempixProgram = DefaultTempix;
  Comparison.RapaloProgram = DefaultRapalo;
  Comparison.BestCProgram = DefaultBestC;
  std::string ContenderName;
  std::string_view RecordsText;
  bool Instructions = false;
  bool RunsGiven = false;

  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string_view Argument = Arguments[Index];
    // Help wins wherever it appears, before any later argument is checked.
    if (Argument == "--help" || Argument == "-h")
      return HelpRequest{};
    if (Argument == "--instructions") {
      if (Instructions)
        throw std::invalid_argument("--instructions is given twice");
      Instructions = true;
      continue;
    }
    // Every remaining option takes the next argument as its value, so an option at the end lacks
    // one and a lone word is unknown.
    if (Index + 1 >= Arguments.size())
      throw std::invalid_argument(Argument.starts_with("--")
                                      ? std::string(Argument) + " needs a value"
                                      : "unknown argument \"" + std::string(Argument) + "\"");
    const std::string_view Value = Arguments[++Index];
    // A repeated option keeps its last value. --records is kept as text until the mode is known,
    // because each mode parses it differently.
    if (Argument == "--records")
      RecordsText = Value;
    else if (Argument == "--runs") {
      Comparison.Runs = static_cast<int>(ParseWholeNumber(Value, "--runs", 1000));
      RunsGiven = true;
    }
    else if (Argument == "--out")
      Comparison.OutFolder = Value;
    else if (Argument == "--contenders")
      Comparison.Contenders = ParseContenderList(Value);
    else if (Argument == "--tempix")
      Comparison.TempixProgram = Value;
    else if (Argument == "--rapalo")
      Comparison.RapaloProgram = Value;
    else if (Argument == "--bestc")
      Comparison.BestCProgram = Value;
    else if (Argument == "--contender")
      ContenderName = Value;
    else
      throw std::invalid_argument("unknown argument \"" + std::string(Argument) + "\"");
  }

  if (!ContenderName.empty()) {
    if (Instructions)
      throw std::invalid_argument("--contender does not go with --instructions");
    const std::optional<Contender> Chosen = FindContender(ContenderName);
    // Only SelfInvoked contenders run in this process, and the other options are ignored on this
    // path.
    if (!Chosen || Chosen->Kind != ContenderKind::SelfInvoked)
      throw std::invalid_argument("--contender takes reference, sqlitecpp, soci, qtsql, libpq, libpqsvp or daoodbc, not \"" +
                                  ContenderName + "\"");
    // Runs 10000 records unless --records gives one number.
    ContenderOptions One{ContenderName, 10000};
    if (!RecordsText.empty())
      One.Records = ParseWholeNumber(RecordsText, "--records", std::numeric_limits<std::int32_t>::max());
    return One;
  }
  // With no --contenders, every contender is chosen, except that an instruction count leaves out
  // those on a server.
  if (Comparison.Contenders.empty())
    for (const Contender& Each : AllContenders())
      if (!Instructions || !Each.OnServer)  // callgrind would see only the client's share
        Comparison.Contenders.emplace_back(Each.Name);
  if (Instructions) {
    // An instruction count defaults to kInstructionRuns runs rather than the comparison's default.
    if (!RunsGiven)
      Comparison.Runs = kInstructionRuns;
    Comparison.Records = {20000, 40000};
    if (!RecordsText.empty())
      Comparison.Records = ParseRecordCounts(RecordsText);
    // Exactly two distinct counts are needed, so "20000,20000" fails here once the duplicate drops
    // out.
    if (Comparison.Records.size() != 2)
      throw std::invalid_argument("--instructions needs two different numbers of records, not \"" +
                                  std::string(RecordsText) + "\"");
    // Sorting puts the smaller count first, as PerRow's subtraction expects.
    std::sort(Comparison.Records.begin(), Comparison.Records.end());
    return InstructionOptions{std::move(Comparison)};
  }
  if (!RecordsText.empty())
    Comparison.Records = ParseRecordCounts(RecordsText);
  return Comparison;
}

}  // namespace speedtest
