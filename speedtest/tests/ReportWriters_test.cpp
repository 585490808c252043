/*
 * Tests the three report writers and the thousands formatter on one summary built by TwoContenders
 * and passed through Summarize. The fixture has four contenders at 200000 records: one with
 * no_limit set, and one that failed with no samples and a message full of quotes and commas. Each
 * writer must therefore show both figures and blanks. The CSV test reads the output back line by
 * line, the JSON test parses it with Qt, and the table test only looks for key phrases.
 */
#include "speedtest/ReportWriters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

namespace speedtest {
namespace {

// Each contender gets one sample per stage, so each median is that sample. Tempix at 15 ms against
// 10 for the reference and 5 for bestc gives the ratios 1.5 and 3.0 checked below, and the push
// order fixes the output order.
CountSummary TwoContenders() {
  CountRuns Runs{200000, {}};
  RunSample Reference;
  Reference.PeakKibibytes = 2048;
  RunSample Tempix;
  Tempix.PeakKibibytes = 4096;
  RunSample Best;
  Best.PeakKibibytes = 1024;
  for (Stage S : AllStages) {
    Reference.Times[S] = 10.0;
    Tempix.Times[S] = 15.0;
    Best.Times[S] = 5.0;
  }
  Runs.Contenders.push_back({"tempix", {Tempix}, true, {}});
  Runs.Contenders.push_back({"reference", {Reference}, false, {}});
  Runs.Contenders.push_back({"qtsql", {}, false, "exit status 1: no \"QSQLITE\", sorry"});
  Runs.Contenders.push_back({"bestc", {Best}, false, {}});
  return Summarize(Runs);
}

TEST(WriteCsv, OneLinePerContenderAndStageWithBlanksForMissingFigures) {
  const std::vector<CountSummary> Summaries{TwoContenders()};
  std::ostringstream Out;
  WriteCsv(Out, Summaries);
  std::istringstream In(Out.str());
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);)
    Lines.push_back(Line);
  ASSERT_EQ(Lines.size(), 1u + 4 * 5);
  EXPECT_EQ(Lines[0],
            "records,no_limit,contender,stage,runs,median_ms,ns_per_row,ratio_to_best,ratio_to_reference,"
            "peak_rss_kib,failure");
  // ns_per_row is 15 ms over 200000 rows: 15,000,000 ns / 200000 = 75.0.
  EXPECT_EQ(Lines[2], "200000,true,tempix,fill,1,15.0000,75.0,3.0000,1.5000,4096,");
  EXPECT_EQ(Lines[10], "200000,false,reference,total,1,10.0000,50.0,2.0000,1.0000,2048,");
  // The failure field is quoted with its inner quotes doubled, and the figures qtsql never
  // produced are empty fields.
  EXPECT_EQ(Lines[11], "200000,false,qtsql,define,0,,,,,,\"exit status 1: no \"\"QSQLITE\"\", sorry\"");
  EXPECT_EQ(Lines[20], "200000,false,bestc,total,1,5.0000,25.0,1.0000,0.5000,1024,");
}

TEST(WriteJson, HoldsTheFiguresAndNullForMissingOnes) {
  const std::vector<CountSummary> Summaries{TwoContenders()};
  std::ostringstream Out;
  WriteJson(Out, Summaries, 5, {"a machine", "2024-01-02 03:04 UTC"});
  const QJsonObject Root = QJsonDocument::fromJson(QByteArray::fromStdString(Out.str())).object();
  EXPECT_EQ(Root["machine"].toString(), "a machine");
  EXPECT_EQ(Root["runs"].toInt(), 5);
  const QJsonArray Contenders = Root["results"][0]["contenders"].toArray();
  ASSERT_EQ(Contenders.size(), 4);
  EXPECT_EQ(Root["results"][0]["records"].toInteger(), 200000);
  EXPECT_DOUBLE_EQ(Contenders[0]["stages"]["fill"]["ratioToReference"].toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(Contenders[0]["stages"]["fill"]["ratioToBest"].toDouble(), 3.0);
  // Missing figures come out as JSON null, not as zero or an absent key.
  EXPECT_TRUE(Contenders[2]["stages"]["fill"]["ratioToBest"].isNull());
  EXPECT_TRUE(Contenders[0]["noLimit"].toBool());
  EXPECT_EQ(Contenders[1]["peakRssKiB"].toInteger(), 2048);
  EXPECT_TRUE(Contenders[2]["stages"]["fill"]["medianMs"].isNull());
  EXPECT_TRUE(Contenders[2]["peakRssKiB"].isNull());
  EXPECT_EQ(Contenders[2]["failure"].toString(), "exit status 1: no \"QSQLITE\", sorry");
}

TEST(WriteTable, MarksRunsBeyondTheWindowsLimitAndFailures) {
  std::ostringstream Out;
  WriteTable(Out, TwoContenders(), 1);
  const std::string Table = Out.str();
  EXPECT_NE(Table.find("200,000 records, median of 1 run each"), std::string::npos) << Table;
  // The trailing star marks the contender run with no_limit set and pairs with the footnote
  // checked next.
  EXPECT_NE(Table.find("Tempix (wrapper) *"), std::string::npos) << Table;
  EXPECT_NE(Table.find("* run with --no-limit"), std::string::npos) << Table;
  EXPECT_NE(Table.find("failed: exit status 1"), std::string::npos) << Table;
  EXPECT_NE(Table.find("ratio to the best C program"), std::string::npos) << Table;
  EXPECT_NE(Table.find("ratio to the reference"), std::string::npos) << Table;
}

TEST(FormatCount, GroupsThousands) {
  EXPECT_EQ(FormatCount(7), "7");
  EXPECT_EQ(FormatCount(1000), "1,000");
  EXPECT_EQ(FormatCount(100000), "100,000");
  EXPECT_EQ(FormatCount(1000000), "1,000,000");
}

}  // namespace
}  // namespace speedtest
