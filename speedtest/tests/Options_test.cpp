#include "speedtest/Options.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "speedtest/Comparison.h"

namespace speedtest {
namespace {

ParsedCommandLine Parse(std::vector<std::string_view> Arguments) {
  return ParseCommandLine(Arguments, "/built/tempix", "/built/rapalo");
}

TEST(ParseCommandLine, DefaultsToTenThousandRecordsFiveRunsAndEveryContender) {
  const auto Options = std::get<ComparisonOptions>(Parse({}));
  EXPECT_EQ(Options.Records, std::vector<std::int64_t>{10000});
  EXPECT_EQ(Options.Runs, 5);
  EXPECT_EQ(Options.OutFolder, ".");
  EXPECT_EQ(Options.Contenders,
            (std::vector<std::string>{"tempix", "rapalo", "reference", "sqlitecpp", "qtsql"}));
  EXPECT_EQ(Options.TempixProgram, "/built/tempix");
}

TEST(ParseCommandLine, TakesListsAndPaths) {
  const auto Options = std::get<ComparisonOptions>(
      Parse({"--records", "1000,100000,1000", "--runs", "3", "--out", "figures", "--contenders",
             "reference,tempix", "--rapalo", "/elsewhere/rapalo"}));
  EXPECT_EQ(Options.Records, (std::vector<std::int64_t>{1000, 100000}));
  EXPECT_EQ(Options.Runs, 3);
  EXPECT_EQ(Options.OutFolder, "figures");
  EXPECT_EQ(Options.Contenders, (std::vector<std::string>{"reference", "tempix"}));
  EXPECT_EQ(Options.RapaloProgram, "/elsewhere/rapalo");
}

TEST(ParseCommandLine, RunsOneContenderForItself) {
  const auto One = std::get<ContenderOptions>(Parse({"--contender", "qtsql", "--records", "250"}));
  EXPECT_EQ(One.Name, "qtsql");
  EXPECT_EQ(One.Records, 250);
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(Parse({"--runs", "2", "--help"})));
}

TEST(ParseCommandLine, RefusesWhatItCannotUse) {
  const std::vector<std::vector<std::string_view>> Cases{
      {"--records", "0"},         {"--records", "10k"},      {"--records", "1000,"},
      {"--records", "-5"},        {"--records", "3000000000"}, {"--runs", "0"},
      {"--records"},              {"--contenders", "tempix,access"},
      {"--contender", "tempix"},  {"--frobnicate", "1"},     {"stray"}};
  for (const auto& Arguments : Cases)
    EXPECT_THROW(Parse(Arguments), std::invalid_argument) << Arguments.front() << " " << Arguments.back();
}

TEST(ContenderCommand, LiftsTheProgramsLimitsAboveTheirWindowsMaximum) {
  ComparisonOptions Options;
  Options.TempixProgram = "/b/tempix";
  Options.RapaloProgram = "/b/rapalo";
  const std::filesystem::path Self = "/b/speedtest";
  using Command = std::vector<std::string>;
  EXPECT_EQ(ContenderCommand(*FindContender("tempix"), 100000, Options, Self),
            (Command{"/b/tempix", "--headless", "--records", "100000", "--json"}));
  EXPECT_EQ(ContenderCommand(*FindContender("rapalo"), 100001, Options, Self),
            (Command{"/b/rapalo", "--headless", "--records", "100001", "--json", "--no-limit"}));
  EXPECT_EQ(ContenderCommand(*FindContender("sqlitecpp"), 1000000, Options, Self),
            (Command{"/b/speedtest", "--contender", "sqlitecpp", "--records", "1000000"}));
}

}  // namespace
}  // namespace speedtest
