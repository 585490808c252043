/*
 * Checks ParseCommandLine against tables of argument lists. The cases cover the options it accepts
 * in any order, the default headless count, a help flag that wins even among bad arguments, and
 * the exact message for each refused line.
 */
#include "direct/CommandLine.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace rapalo {
namespace {

// One argument list and the fields it should set; help is expected to be false for each of these.
struct ParseCase {
  std::vector<std::string> args;
  bool headless;
  std::optional<std::string> records;
  bool json;
  bool noLimit;
};

TEST(RapaloCommandLine, ReadsTheOptions) {
  // Without --no-limit the records text is kept as typed, so "2500abc" and "" pass unchanged; only
  // --no-limit asks for a whole number from 0 to 2147483647.
  const std::vector<ParseCase> cases = {
      {{}, false, std::nullopt, false, false},
      {{"--headless"}, true, std::nullopt, false, false},
      {{"--headless", "--records", "10000"}, true, "10000", false, false},
      {{"--json", "--records", "2500abc", "--headless"}, true, "2500abc", true, false},
      {{"--json", "--no-limit", "--records", "250000", "--headless"}, true, "250000", true, true},
      {{"--headless", "--no-limit"}, true, std::nullopt, false, true},  // the default count is a whole number
      {{"--records", "2000"}, false, "2000", false, false},             // typed into the window's count
      {{"--headless", "--records", "-7"}, true, "-7", false, false},    // a negative number is no flag
      {{"--headless", "--records", ""}, true, "", false, false},
      {{"--headless", "--no-limit", "--records", "2147483647"}, true, "2147483647", false, true},
  };
  for (const ParseCase& c : cases) {
    std::string error;
    const auto line = ParseCommandLine(c.args, &error);
    // Stops the test at the first list that fails to parse, and prints the parser's error.
    ASSERT_TRUE(line.has_value()) << error;
    EXPECT_FALSE(line->help);
    EXPECT_EQ(line->headless, c.headless);
    EXPECT_EQ(line->records, c.records);
    EXPECT_EQ(line->json, c.json);
    EXPECT_EQ(line->noLimit, c.noLimit);
  }
}

TEST(RapaloCommandLine, AHeadlessRunWithoutRecordsUsesTheDefault) {
  std::string error;
  // The parsed records stay empty, and HeadlessRecords supplies "10000" in their place.
  EXPECT_EQ(ParseCommandLine({"--headless"}, &error)->HeadlessRecords(), "10000");
}

TEST(RapaloCommandLine, HelpWinsWhereverItStands) {
  // Help is taken even after an unknown flag, and even where --records expects its value.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--headless", "--bogus", "--help"}, {"--records", "--help"}}) {
    std::string error;
    const auto line = ParseCommandLine(args, &error);
    ASSERT_TRUE(line.has_value()) << error;
    // The last argument labels the case that failed.
    EXPECT_TRUE(line->help) << args.back();
  }
}

TEST(RapaloCommandLine, RefusesWhatItCannotUseAndSaysWhy) {
  // Each pair is an argument list and the exact error text; "-7" counts as a value but "-x" counts
  // as a flag.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--headless", "--records"}, "--records needs the number of records"},
      {{"--records", "--json", "--headless"}, "--records needs the number of records, not the flag --json"},
      {{"--headless", "--records", "-x"}, "--records needs the number of records, not the flag -x"},
      {{"--json"}, "--json needs --headless"},
      {{"--no-limit", "--records", "5"}, "--no-limit needs --headless"},
      {{"--headless", "--fast"}, "unknown argument: --fast"},
      {{"Rapalo.mdb"}, "unknown argument: Rapalo.mdb"},
      {{"-platform", "offscreen"}, "unknown argument: -platform"},
      {{"--headless", "--json", "--json"}, "--json is given twice"},
      {{"--headless", "--records", "5", "--records", "6"}, "--records is given twice"},
      {{"--headless", "--no-limit", "--records", "2500abc"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"2500abc\""},
      {{"--headless", "--no-limit", "--records", "-5"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"-5\""},
      {{"--headless", "--no-limit", "--records", "2147483648"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"2147483648\""},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    // The expected message also serves as the label when a list is wrongly accepted.
    EXPECT_FALSE(ParseCommandLine(args, &error).has_value()) << message;
    // The error text must match exactly, not merely appear.
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace rapalo
