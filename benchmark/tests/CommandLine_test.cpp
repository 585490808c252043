#include "benchmark/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, ReadsTheHeadlessOptions) {
  struct TCase {
    std::vector<std::string_view> Arguments;
    bool Headless;
    std::string RecordsText;
    bool NoLimit;
    bool Json;
  };
  const std::vector<TCase> Cases = {
      {{}, false, "10000", false, false},
      {{"--headless"}, true, "10000", false, false},
      {{"--headless", "--records", "abc", "--json"}, true, "abc", false, true},
      {{"--json", "--no-limit", "--records", "250000", "--headless"}, true, "250000", true, true},
  };
  for (const TCase& Case : Cases) {
    const auto Parsed = ParseCommandLine(Case.Arguments);
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed)) << std::get<std::string>(Parsed);
    const auto& Options = std::get<TCommandLine>(Parsed);
    EXPECT_EQ(Options.Headless, Case.Headless);
    EXPECT_EQ(Options.RecordsText, Case.RecordsText);
    EXPECT_EQ(Options.NoLimit, Case.NoLimit);
    EXPECT_EQ(Options.Json, Case.Json);
  }
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  const std::vector<std::vector<std::string_view>> Cases = {
      {"--headless", "--records"},
      {"--records", "5000"},
      {"--json"},
      {"--headless", "--verbose"},
      {"Tempix.MDB"},
  };
  for (const auto& Arguments : Cases)
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseCommandLine(Arguments))) << Arguments.front();
}

}  // namespace
