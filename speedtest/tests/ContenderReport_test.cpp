#include "speedtest/ContenderReport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace speedtest {
namespace {

// As Tempix's headless mode prints it.
constexpr const char* TempixOutput =
    R"({"lines":[{"milliseconds":2.25,"seconds":0,"text":"Created Tempix.MDB: 0"},)"
    R"({"milliseconds":1500.5,"seconds":1,"text":"Filled Tempix.MDB: 1"},)"
    R"({"milliseconds":10,"seconds":0,"text":"Completed Forward Navigation Test: 0"},)"
    R"({"milliseconds":11,"seconds":0,"text":"Completed Backward Navigation Test: 0"},)"
    R"({"milliseconds":1600,"seconds":1,"text":"Total Time: 1"}],"noLimit":true,"records":200000})"
    "\n";

TEST(ParseContenderReport, ReadsTheStagesInOrder) {
  const ContenderReport Report = ParseContenderReport(std::string("a warning\n") + TempixOutput);
  EXPECT_EQ(Report.Records, 200000);
  EXPECT_TRUE(Report.NoLimit);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Define], 2.25);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Fill], 1500.5);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Backward], 11.0);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Total], 1600.0);
  EXPECT_EQ(Report.Texts[1], "Filled Tempix.MDB: 1");
}

TEST(ParseContenderReport, ReadsRapalosForm) {
  const ContenderReport Report = ParseContenderReport(
      R"({"records":1000000,"limited":false,"lines":[{"text":"Created Rapalo.MDB -  .5","ms":0.500},)"
      R"({"text":"b","ms":2},{"text":"c","ms":3},{"text":"d","ms":4},{"text":"e","ms":9.5}]})");
  EXPECT_TRUE(Report.NoLimit);
  EXPECT_EQ(Report.Texts[0], "Created Rapalo.MDB -  .5");
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Total], 9.5);
  EXPECT_FALSE(ParseContenderReport(R"({"records":1,"limited":true,"lines":[{"ms":1},{"ms":1},)"
                                    R"({"ms":1},{"ms":1},{"ms":1}]})")
                   .NoLimit);
}

TEST(ParseContenderReport, ReadsWhatWriteContenderReportWrote) {
  ContenderReport Written;
  Written.Records = 1000;
  for (Stage S : AllStages) {
    Written.Times[S] = 0.125 * (static_cast<double>(S) + 1);
    Written.Texts[static_cast<std::size_t>(S)] = "line \"" + std::string(StageName(S)) + "\"";
  }
  const ContenderReport Read = ParseContenderReport(WriteContenderReport(Written));
  EXPECT_EQ(Read.Records, 1000);
  EXPECT_FALSE(Read.NoLimit);
  EXPECT_EQ(Read.Times.Milliseconds, Written.Times.Milliseconds);
  EXPECT_EQ(Read.Texts, Written.Texts);
}

TEST(ParseContenderReport, FallsBackToSecondsAndOtherKeyNames) {
  const ContenderReport Report = ParseContenderReport(
      R"({"records":5,"stages":[{"seconds":1.5},{"ms":2},{"ms":3},{"ms":4},{"ms":5}]})");
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Define], 1500.0);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Fill], 2.0);
}

TEST(ParseContenderReport, NamesWhatIsWrong) {
  const std::vector<std::pair<std::string, std::string>> Cases{
      {"", "no JSON object"},
      {"Segmentation fault\n", "no JSON object"},
      {"{\"records\":1,", "no valid JSON"},
      {R"({"lines":[]})", "no number of records"},
      {R"({"records":1})", "no list of stages"},
      {R"({"records":1,"lines":[{"ms":1},{"ms":1},{"ms":1},{"ms":1}]})", "4 stages instead of 5"},
      {R"({"records":1,"lines":[{"ms":1},{"ms":1},{"text":"x"},{"ms":1},{"ms":1}]})",
       "stage 3 of the report has no duration"},
  };
  for (const auto& [Output, Expected] : Cases) {
    try {
      ParseContenderReport(Output);
      ADD_FAILURE() << "no error for " << Output;
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Expected), std::string::npos)
          << Error.what() << " for " << Output;
    }
  }
}

}  // namespace
}  // namespace speedtest
