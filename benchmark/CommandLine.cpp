/*
 * Parses the program's arguments into a TCommandLine, or returns the first problem as a message.
 * --help anywhere wins before any other check. Otherwise arguments are taken in order, each flag
 * at most once, --records consumes the next argument, and the first problem found ends parsing.
 * After the loop, --json and --no-limit are each checked against --headless, and with --no-limit
 * the records text must be a digits-only count that fits a 32-bit int.
 */
#include "benchmark/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

bool IsHelp(std::string_view Argument) { return Argument == "--help" || Argument == "-h"; }

// "-5" is a (negative) number; "-x" and "--x" are flags.
bool IsFlag(std::string_view Argument) {
  // "-5" and "-" are not flags; "-x" and "--x" are.
  return Argument.size() > 1 && Argument[0] == '-' &&
         std::isdigit(static_cast<unsigned char>(Argument[1])) == 0;
}

// A whole number from 0 to the largest 32-bit integer, digits only.
bool IsRecordCount(std::string_view Text) {
  // The digit check rejects signs and spaces before from_chars runs; from_chars then fails on
  // overflow, so "2147483648" is false while "0" and "007" are true.
  if (Text.empty() || !std::all_of(Text.begin(), Text.end(),
                                   [](char C) { return std::isdigit(static_cast<unsigned char>(C)) != 0; }))
    return false;
  int32_t Count = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
  return Error == std::errc() && End == Text.data() + Text.size();
}

}  // namespace

std::string TCommandLine::HeadlessRecordsText() const {
  return RecordsText.value_or(std::string(DefaultRecordsText));
}

std::variant<TCommandLine, std::string> ParseCommandLine(std::span<const std::string_view> Arguments) {
  TCommandLine Result;
  // Help is checked first, so "--records --help" gives the help text instead of a complaint about
  // the missing number.
  if (std::any_of(Arguments.begin(), Arguments.end(), IsHelp)) {
    Result.Help = true;
    return Result;
  }
  const auto Once = [](bool& Seen, std::string_view Flag) -> std::optional<std::string> {
    if (Seen)
      return std::string(Flag) + " is given twice";
    Seen = true;
    return std::nullopt;
  };
  bool RecordsSeen = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string_view Argument = Arguments[I];
    std::optional<std::string> Problem;
    if (Argument == "--headless") {
      Problem = Once(Result.Headless, Argument);
    } else if (Argument == "--json") {
      Problem = Once(Result.Json, Argument);
    } else if (Argument == "--no-limit") {
      Problem = Once(Result.NoLimit, Argument);
    } else if (Argument == "--records") {
      Problem = Once(RecordsSeen, Argument);
      // "--records" last gives the first message, and "--records --json" the second; "--records
      // -5" is accepted because "-5" is no flag.
      if (!Problem && I + 1 == Arguments.size())
        Problem = "--records needs the number of records";
      else if (!Problem && IsFlag(Arguments[I + 1]))
        Problem = "--records needs the number of records, not the flag " + std::string(Arguments[I + 1]);
      else if (!Problem)
        Result.RecordsText = std::string(Arguments[++I]);
    } else {
      Problem = "unknown argument: " + std::string(Argument);
    }
    if (Problem)
      return *Problem;
  }
  if (!Result.Headless && Result.Json)
    return std::string("--json needs --headless");
  if (!Result.Headless && Result.NoLimit)
    return std::string("--no-limit needs --headless");
  // Without --records this checks the default "10000".
  if (Result.NoLimit && !IsRecordCount(Result.HeadlessRecordsText()))
    return "--no-limit needs a whole number of records from 0 to 2147483647, not \"" +
           Result.HeadlessRecordsText() + "\"";
  return Result;
}
