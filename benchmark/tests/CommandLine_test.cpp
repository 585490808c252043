/*
 * Checks ParseCommandLine, whose result is either a TCommandLine or an error message string.
 * Accepted argument lists must give the expected flags and keep the records text exactly as typed.
 * A help flag must win wherever it stands. Each refused list must give its exact message.
 */
#include "benchmark/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Without --no-limit, the records text is not checked here, so even "abc" or an empty string is
// accepted.
TEST(CommandLine, ReadsTheOptions) {
  struct TCase {
    std::vector<std::string_view> Arguments;
    bool Headless;
    std::optional<std::string> RecordsText;
    bool NoLimit;
    bool Json;
  };
  // The flags may come in any order. "-7" is taken as a value, while "-x" further down is refused
  // as a flag.
  const std::vector<TCase> Cases = {
      {{}, false, std::nullopt, false, false},
      {{"--headless"}, true, std::nullopt, false, false},
      {{"--headless", "--records", "abc", "--json"}, true, "abc", false, true},
      {{"--json", "--no-limit", "--records", "250000", "--headless"}, true, "250000", true, true},
      {{"--headless", "--no-limit"}, true, std::nullopt, true, false},  // the default count is a whole number
      {{"--records", "2000"}, false, "2000", false, false},             // typed into the window's count
      {{"--headless", "--records", "-7"}, true, "-7", false, false},    // a negative number is no flag
      {{"--headless", "--records", ""}, true, "", false, false},
      {{"--headless", "--no-limit", "--records", "2147483647"}, true, "2147483647", true, false},
  };
  for (const TCase& Case : Cases) {
    const auto Parsed = ParseCommandLine(Case.Arguments);
    // If parsing fails, the message it gave is printed with the failed assertion.
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed)) << std::get<std::string>(Parsed);
    const auto& Options = std::get<TCommandLine>(Parsed);
    EXPECT_FALSE(Options.Help);
    EXPECT_EQ(Options.Headless, Case.Headless);
    EXPECT_EQ(Options.RecordsText, Case.RecordsText);
    EXPECT_EQ(Options.NoLimit, Case.NoLimit);
    EXPECT_EQ(Options.Json, Case.Json);
  }
}

// With no --records, the headless run falls back to the text "10000".
TEST(CommandLine, AHeadlessRunWithoutRecordsUsesTheDefault) {
  const std::vector<std::string_view> Arguments{"--headless"};
  EXPECT_EQ(std::get<TCommandLine>(ParseCommandLine(Arguments)).HeadlessRecordsText(), "10000");
}

// Help wins even where it stands as the value of --records or after an unknown argument.
TEST(CommandLine, HelpWinsWhereverItStands) {
  const std::vector<std::vector<std::string_view>> Cases = {
      {"--help"}, {"-h"}, {"--headless", "--bogus", "--help"}, {"--records", "--help"}};
  for (const auto& Arguments : Cases) {
    const auto Parsed = ParseCommandLine(Arguments);
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed)) << std::get<std::string>(Parsed);
    EXPECT_TRUE(std::get<TCommandLine>(Parsed).Help) << Arguments.back();
  }
}

// Under --no-limit the count must fit a signed 32-bit integer: 2147483647 is accepted elsewhere,
// and 2147483648 is refused here.
TEST(CommandLine, RefusesWhatItCannotUseAndSaysWhy) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> Cases = {
      {{"--headless", "--records"}, "--records needs the number of records"},
      {{"--records", "--json", "--headless"}, "--records needs the number of records, not the flag --json"},
      {{"--headless", "--records", "-x"}, "--records needs the number of records, not the flag -x"},
      {{"--json"}, "--json needs --headless"},
      {{"--no-limit", "--records", "5"}, "--no-limit needs --headless"},
      {{"--headless", "--verbose"}, "unknown argument: --verbose"},
      {{"Tempix.MDB"}, "unknown argument: Tempix.MDB"},
      {{"-platform", "offscreen"}, "unknown argument: -platform"},
      {{"--headless", "--json", "--json"}, "--json is given twice"},
      {{"--headless", "--records", "5", "--records", "6"}, "--records is given twice"},
      {{"--headless", "--no-limit", "--records", "12x"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"12x\""},
      {{"--headless", "--no-limit", "--records", "-5"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"-5\""},
      {{"--headless", "--no-limit", "--records", "2147483648"},
       "--no-limit needs a whole number of records from 0 to 2147483647, not \"2147483648\""},
  };
  for (const auto& [Arguments, Message] : Cases) {
    const auto Parsed = ParseCommandLine(Arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(Parsed)) << Message;
    EXPECT_EQ(std::get<std::string>(Parsed), Message);
  }
}

}  // namespace
