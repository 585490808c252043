/*
 * Tests ParseCommandLine. It returns a variant holding ComparisonOptions, InstructionOptions (for
 * --instructions), ContenderOptions (for --contender) or HelpRequest, and throws invalid_argument
 * on any argument it cannot use. It also tests ContenderCommand, which builds the command line
 * that runs one contender at a record count. MissingProgram is tested last: it returns an empty
 * text when a contender can run and a reason when it cannot.
 */
#include "speedtest/Options.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "speedtest/Comparison.h"

namespace speedtest {
namespace {

ParsedCommandLine Parse(std::vector<std::string_view> Arguments) {
  // The three paths serve as defaults for the tempix, rapalo and bestc programs, and an option may
  // replace them.
  return ParseCommandLine(Arguments, "/built/tempix", "/built/rapalo", "/built/speedtest_bestc");
}

TEST(ParseCommandLine, DefaultsToTenThousandRecordsFiveRunsAndEveryContender) {
  const auto Options = std::get<ComparisonOptions>(Parse({}));
  EXPECT_EQ(Options.Records, std::vector<std::int64_t>{10000});
  EXPECT_EQ(Options.Runs, 5);
  EXPECT_EQ(Options.OutFolder, ".");
  // Without --contenders, every known contender runs, in this order.
  EXPECT_EQ(Options.Contenders,
            (std::vector<std::string>{"tempix", "rapalo", "bestc", "reference", "sqlitecpp", "soci", "qtsql", "daoodbc", "libpq", "libpqsvp"}));
  EXPECT_EQ(Options.TempixProgram, "/built/tempix");
  EXPECT_EQ(Options.BestCProgram, "/built/speedtest_bestc");
}

TEST(ParseCommandLine, TakesListsAndPaths) {
  const auto Options = std::get<ComparisonOptions>(
      Parse({"--records", "1000,100000,1000", "--runs", "3", "--out", "figures", "--contenders",
             "reference,tempix", "--rapalo", "/elsewhere/rapalo", "--bestc", "/elsewhere/bestc"}));
  // "1000,100000,1000" gives {1000, 100000}: a repeat is dropped and first-seen order is kept.
  EXPECT_EQ(Options.Records, (std::vector<std::int64_t>{1000, 100000}));
  EXPECT_EQ(Options.Runs, 3);
  EXPECT_EQ(Options.OutFolder, "figures");
  EXPECT_EQ(Options.Contenders, (std::vector<std::string>{"reference", "tempix"}));
  EXPECT_EQ(Options.RapaloProgram, "/elsewhere/rapalo");
  EXPECT_EQ(Options.BestCProgram, "/elsewhere/bestc");
}

TEST(ParseCommandLine, CountsInstructionsAtTwoCountsTheSmallerFirst) {
  const auto Default = std::get<InstructionOptions>(Parse({"--instructions"}));
  // With --instructions, the defaults change to two counts and to the contenders that run without
  // a server.
  EXPECT_EQ(Default.Which.Records, (std::vector<std::int64_t>{20000, 40000}));
  EXPECT_EQ(Default.Which.Contenders,
            (std::vector<std::string>{"tempix", "rapalo", "bestc", "reference", "sqlitecpp", "soci", "qtsql"}))
      << "no server contender: callgrind sees only the client";
  EXPECT_EQ(Default.Which.Runs, kInstructionRuns);
  const auto Chosen = std::get<InstructionOptions>(Parse(
      {"--records", "5000,1000", "--contenders", "bestc,soci", "--instructions", "--out", "figures", "--runs", "1"}));
  // "5000,1000" is sorted to {1000, 5000}, so the smaller count comes first. --instructions may
  // sit anywhere among the other options.
  EXPECT_EQ(Chosen.Which.Records, (std::vector<std::int64_t>{1000, 5000}));
  EXPECT_EQ(Chosen.Which.Runs, 1);
  EXPECT_EQ(Chosen.Which.OutFolder, "figures");
  EXPECT_EQ(Chosen.Which.Contenders, (std::vector<std::string>{"bestc", "soci"}));
}

TEST(ParseCommandLine, RunsOneContenderForItself) {
  const auto One = std::get<ContenderOptions>(Parse({"--contender", "qtsql", "--records", "250"}));
  EXPECT_EQ(One.Name, "qtsql");
  EXPECT_EQ(One.Records, 250);
  // --help wins even after other valid options.
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(Parse({"--runs", "2", "--help"})));
}

TEST(ParseCommandLine, RefusesWhatItCannotUse) {
  // Refused: zero, a suffix, a trailing comma, a negative count, 3,000,000,000 (above what a
  // 32-bit int holds), zero runs, --records without a value and an unknown contender. So are
  // --contender for tempix or bestc, which are separate programs, an unknown flag and a stray
  // word.
  const std::vector<std::vector<std::string_view>> Cases{
      {"--records", "0"},         {"--records", "10k"},      {"--records", "1000,"},
      {"--records", "-5"},        {"--records", "3000000000"}, {"--runs", "0"},
      {"--records"},              {"--contenders", "tempix,access"},
      {"--contender", "tempix"},  {"--contender", "bestc"},  {"--frobnicate", "1"},
      {"stray"},
      // --instructions takes exactly two counts
      {"--instructions", "--records", "1000"},  {"--instructions", "--records", "1000,1000"},
      {"--instructions", "--records", "1,2,3"}, {"--instructions", "--runs", "0"},
      {"--instructions", "--instructions"},
      {"--instructions", "--contender", "soci"}};
  for (const auto& Arguments : Cases)
    EXPECT_THROW(Parse(Arguments), std::invalid_argument) << Arguments.front() << " " << Arguments.back();
}

TEST(ContenderCommand, LiftsTheProgramsLimitsAboveTheirWindowsMaximum) {
  ComparisonOptions Options;
  Options.TempixProgram = "/b/tempix";
  Options.RapaloProgram = "/b/rapalo";
  Options.BestCProgram = "/b/speedtest_bestc";
  const std::filesystem::path Self = "/b/speedtest";
  using Command = std::vector<std::string>;
  // At 100,000 records tempix gets no --no-limit, while rapalo at 100,001 does.
  EXPECT_EQ(ContenderCommand(*FindContender("tempix"), 100000, Options, Self),
            (Command{"/b/tempix", "--headless", "--records", "100000", "--json"}));
  EXPECT_EQ(ContenderCommand(*FindContender("rapalo"), 100001, Options, Self),
            (Command{"/b/rapalo", "--headless", "--records", "100001", "--json", "--no-limit"}));
  // Library contenders run through speedtest itself with --contender.
  EXPECT_EQ(ContenderCommand(*FindContender("sqlitecpp"), 1000000, Options, Self),
            (Command{"/b/speedtest", "--contender", "sqlitecpp", "--records", "1000000"}));
  // The best C program takes only --records.
  EXPECT_EQ(ContenderCommand(*FindContender("bestc"), 1000000, Options, Self),
            (Command{"/b/speedtest_bestc", "--records", "1000000"}));
}

TEST(MissingProgram, NamesTheProgramAndHowToGetIt) {
  ComparisonOptions Options;
  Options.TempixProgram = "/bin/sh";
  Options.BestCProgram = "/no/such/speedtest_bestc";
  // /bin/sh exists, so the tempix program counts as present and the reason is empty.
  EXPECT_EQ(MissingProgram(*FindContender("tempix"), Options), "");
  // Soci runs inside speedtest, so no program path is checked.
  EXPECT_EQ(MissingProgram(*FindContender("soci"), Options), "");
  EXPECT_EQ(MissingProgram(*FindContender("bestc"), Options),
            "no program at /no/such/speedtest_bestc (build the speedtest_bestc target or pass --bestc PATH)");
  Options.ServerFailure = "no PostgreSQL server: initdb failed";
  // A server contender reports the server's failure as its reason.
  EXPECT_EQ(MissingProgram(*FindContender("libpq"), Options), Options.ServerFailure);
  EXPECT_EQ(MissingProgram(*FindContender("soci"), Options), "") << "a file contender runs without a server";
}

}  // namespace
}  // namespace speedtest
