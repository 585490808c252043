/*
 * Tests ParseContenderReport on the JSON object a contender prints. The object holds "records",
 * "noLimit" and exactly five stage objects in "lines", each with "text", "seconds" and
 * "milliseconds". Times is indexed by Stage and holds the milliseconds. Seconds and Texts are
 * indexed by position. A round trip through WriteContenderReport must give back the same figures.
 * Every malformed report is refused with a runtime_error that names the offending key or stage.
 */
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
  // A non-JSON line before the object is skipped. Only the object is read.
  const ContenderReport Report = ParseContenderReport(std::string("a warning\n") + TempixOutput);
  EXPECT_EQ(Report.Records, 200000);
  EXPECT_TRUE(Report.NoLimit);
  // Times takes the "milliseconds" figure, never the whole "seconds" figure beside it.
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Define], 2.25);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Fill], 1500.5);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Backward], 11.0);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Total], 1600.0);
  // Position 1 is the fill stage's line.
  EXPECT_EQ(Report.Texts[1], "Filled Tempix.MDB: 1");
}

// As Rapalo's headless mode prints it: seconds with fractions.
TEST(ParseContenderReport, ReadsRapalosReport) {
  // Key order here differs from the WithStages reports below, which put "records" first, so the
  // parser must not depend on key order.
  const ContenderReport Report = ParseContenderReport(
      R"({"lines":[{"milliseconds":500,"seconds":0.5,"text":"Created Rapalo.MDB -  .5"},)"
      R"({"milliseconds":2,"seconds":0,"text":"b"},{"milliseconds":3,"seconds":0,"text":"c"},)"
      R"({"milliseconds":4,"seconds":0,"text":"d"},)"
      R"({"milliseconds":9.5,"seconds":0.01171875,"text":"e"}],"noLimit":false,"records":1000})");
  EXPECT_FALSE(Report.NoLimit);
  EXPECT_EQ(Report.Texts[0], "Created Rapalo.MDB -  .5");
  EXPECT_DOUBLE_EQ(Report.Seconds[0], 0.5);
  // 0.01171875 is an exact binary fraction, so it survives parsing unchanged.
  EXPECT_DOUBLE_EQ(Report.Seconds[4], 0.01171875);
  EXPECT_DOUBLE_EQ(Report.Times[Stage::Total], 9.5);
}

TEST(ParseContenderReport, ReadsWhatWriteContenderReportWrote) {
  ContenderReport Written;
  Written.Records = 1000;
  for (Stage S : AllStages) {
    // This gives 0.125, 0.25, ... 0.625 milliseconds for the five stages.
    Written.Times[S] = 0.125 * (static_cast<double>(S) + 1);
    Written.Seconds[static_cast<std::size_t>(S)] = Written.Times[S] / 1000.0;
    // The quotes in the texts check that the writer escapes them and the parser reads them back.
    Written.Texts[static_cast<std::size_t>(S)] = "line \"" + std::string(StageName(S)) + "\"";
  }
  const ContenderReport Read = ParseContenderReport(WriteContenderReport(Written));
  EXPECT_EQ(Read.Records, 1000);
  EXPECT_FALSE(Read.NoLimit);
  EXPECT_EQ(Read.Times.Milliseconds, Written.Times.Milliseconds);
  EXPECT_EQ(Read.Texts, Written.Texts);
  // Exact equality, not DOUBLE_EQ: the written numbers must carry enough digits to round-trip
  // Times/1000.
  EXPECT_EQ(Read.Seconds, Written.Seconds);
}

// Five stages of the given form, in a report that is whole otherwise.
std::string WithStages(const std::string& Stage) {
  // The same stage object is used for all five entries, so a fault in it is reported as stage 1.
  return R"({"records":1,"noLimit":false,"lines":[)" + Stage + "," + Stage + "," + Stage + "," + Stage +
         "," + Stage + "]}";
}

// Keys in another order than the reports above, showing that any order is accepted within a stage
// as well.
constexpr const char* GoodStage = R"({"text":"x","seconds":0,"milliseconds":1})";

TEST(ParseContenderReport, NamesWhatIsWrong) {
  // A quoted number, a fraction or a negative value is refused, and so is any key the parser does
  // not know, even alongside valid ones.
  const std::vector<std::pair<std::string, std::string>> Cases{
      {"", "no JSON object"},
      {"Segmentation fault\n", "no JSON object"},
      {"{\"records\":1,", "no valid JSON"},
      {R"({"noLimit":false,"lines":[]})", R"(no number of records ("records"))"},
      {R"({"records":"10","noLimit":false,"lines":[]})", R"(no number of records ("records"))"},
      {R"({"records":2.5,"noLimit":false,"lines":[]})", "no whole number of records: 2.5"},
      {R"({"records":-1,"noLimit":false,"lines":[]})", R"(a negative "records")"},
      {R"({"records":1,"lines":[]})", R"(no "noLimit" of true or false)"},
      {R"({"records":1,"noLimit":"no","lines":[]})", R"(no "noLimit" of true or false)"},
      {R"({"records":1,"noLimit":false})", R"(no list of stages ("lines"))"},
      {R"({"records":1,"noLimit":false,"lines":[{},{},{},{}]})", "4 stages instead of 5"},
      {R"({"records":1,"noLimit":false,"lines":[1,2,3,4,5]})", "stage 1 of the report is no object"},
      {WithStages(R"({"seconds":0,"milliseconds":1})"), R"(stage 1 of the report has no text ("text"))"},
      {WithStages(R"({"text":"x","milliseconds":1})"),
       R"(stage 1 of the report has no figure of seconds ("seconds"))"},
      {WithStages(R"({"text":"x","seconds":0})"), R"(stage 1 of the report has no duration ("milliseconds"))"},
      {WithStages(R"({"text":"x","seconds":0,"milliseconds":"1"})"),
       R"(stage 1 of the report has no duration ("milliseconds"))"},
      {WithStages(R"({"text":"x","seconds":0,"milliseconds":-1})"),
       R"(stage 1 of the report has a negative "milliseconds")"},
      // the forms that Rapalo and other writers once printed
      {R"({"records":1,"limited":true,"lines":[]})", R"(the contender's report has an unknown key "limited")"},
      {R"({"records":1,"noLimit":false,"stages":[]})", R"(the contender's report has an unknown key "stages")"},
      {WithStages(R"({"text":"x","seconds":0,"ms":1})"), R"(stage 1 of the report has an unknown key "ms")"},
  };
  // Each case must throw, and its message must contain the expected reason.
  for (const auto& [Output, Expected] : Cases) {
    try {
      ParseContenderReport(Output);
      ADD_FAILURE() << "no error for " << Output;
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Expected), std::string::npos)
          << Error.what() << " for " << Output;
    }
  }
  // The same shape with valid stages passes, so each failure above comes from its one changed
  // field.
  EXPECT_NO_THROW(ParseContenderReport(WithStages(GoodStage)));
}

}  // namespace
}  // namespace speedtest
