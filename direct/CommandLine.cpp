/*
 * Turns the arguments after the program name into a CommandLine. --help anywhere wins before
 * anything else is checked. Every other argument is matched in order, each flag at most once, and
 * --records takes the next argument unless that argument is a flag. After the loop, the flag
 * combinations are checked. The first problem found is written to *error and ends parsing with
 * nothing returned.
 */
#include "direct/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace rapalo {
namespace {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// "-5" is a (negative) number; "-x" and "--x" are flags.
bool IsFlag(std::string_view arg) {
  // "-5" has a digit after the dash, so it is not a flag and "--records -5" takes it as the value.
  // A lone "-" is too short to be a flag.
  return arg.size() > 1 && arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1])) == 0;
}

// A whole number from 0 to the largest 32-bit integer, digits only.
bool IsRecordCount(std::string_view text) {
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) return false;
  std::int32_t count = 0;
  // The digits-only check rejects signs. from_chars rejects anything above the largest 32-bit
  // value, for example "2147483648", with result_out_of_range.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), count);
  return failure == std::errc() && end == text.data() + text.size();
}

// Sets seen, or gives the reason why the flag cannot stand twice.
std::optional<std::string> Once(bool& seen, std::string_view flag) {
  if (seen) return std::string(flag) + " is given twice";
  seen = true;
  return std::nullopt;
}

}  // namespace

// Without --records this gives the default, "10000".
std::string CommandLine::HeadlessRecords() const { return records.value_or(std::string(kDefaultRecords)); }

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine line;
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    line.help = true;
    return line;
  }
  bool recordsSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::optional<std::string> problem;
    if (arg == "--headless") {
      problem = Once(line.headless, arg);
    } else if (arg == "--json") {
      problem = Once(line.json, arg);
    } else if (arg == "--no-limit") {
      problem = Once(line.noLimit, arg);
    } else if (arg == "--records") {
      problem = Once(recordsSeen, arg);
      // Once is checked first, so a repeated --records is reported as given twice even when no
      // value follows it.
      if (!problem && i + 1 == args.size())
        problem = "--records needs the number of records";
      else if (!problem && IsFlag(args[i + 1]))
        problem = "--records needs the number of records, not the flag " + args[i + 1];
      else if (!problem)
        line.records = args[++i];
    } else {
      problem = "unknown argument: " + arg;
    }
    if (problem) {
      *error = *problem;
      return std::nullopt;
    }
  }
  // When both --json and --no-limit lack --headless, the message names --json.
  if (!line.headless && (line.json || line.noLimit)) {
    *error = std::string(line.json ? "--json" : "--no-limit") + " needs --headless";
    return std::nullopt;
  }
  // Checks the text a headless run would use, so --no-limit without --records is checked against
  // the default "10000" and passes.
  if (line.noLimit && !IsRecordCount(line.HeadlessRecords())) {
    *error = "--no-limit needs a whole number of records from 0 to 2147483647, not \"" + line.HeadlessRecords() + "\"";
    return std::nullopt;
  }
  return line;
}

}  // namespace rapalo
