// The best C program as the speed test runs it: a program of its own, run in
// a fresh folder, that writes the speed test's rows in batches and prints the
// report that every contender prints.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "speedtest/ChildProcess.h"
#include "speedtest/ContenderReport.h"
#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

ChildResult RunBestC(const std::filesystem::path& Folder, std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), BESTC_PATH);
  return RunChild(Arguments, Folder);
}

struct Written {
  std::int64_t Rows = 0;
  std::int64_t FirstKey = 0;
  std::int64_t LastKey = 0;
  std::int64_t Mismatches = 0;  // rows whose text is not "Entry #<key>"
};

Written ReadBack(const std::filesystem::path& File) {
  sqlite3* Db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(File.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* Select = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(Db,
                               "SELECT count(*), min(IntField), max(IntField), "
                               "sum(TextField IS NOT 'Entry #' || IntField) FROM Table1",
                               -1, &Select, nullptr),
            SQLITE_OK);
  Written Found;
  if (sqlite3_step(Select) == SQLITE_ROW)
    Found = {sqlite3_column_int64(Select, 0), sqlite3_column_int64(Select, 1), sqlite3_column_int64(Select, 2),
             sqlite3_column_int64(Select, 3)};
  sqlite3_finalize(Select);
  sqlite3_close(Db);
  return Found;
}

// Counts below, at and above a batch of 256 rows, and across several.
TEST(BestCProgram, WritesEveryRowOnceWhateverTheBatchesAndReportsEveryStage) {
  for (const std::int64_t Records : {0, 3, 255, 256, 257, 600}) {
    const TempFolder Folder;
    const ChildResult Result = RunBestC(Folder.Path(), {"--records", std::to_string(Records)});
    ASSERT_TRUE(Result.Succeeded()) << Records << ": " << Result.Failure();
    EXPECT_EQ(Result.Errors, "") << Records;
    const ContenderReport Report = ParseContenderReport(Result.Output);
    EXPECT_EQ(Report.Records, Records);
    EXPECT_FALSE(Report.NoLimit);
    EXPECT_EQ(Report.Texts[1].rfind("Filled BestC.sqlite: ", 0), 0u) << Report.Texts[1];
    EXPECT_GE(Report.Times[Stage::Total], Report.Times[Stage::Fill]) << Records;
    const Written Rows = ReadBack(Folder.Path() / "BestC.sqlite");
    EXPECT_EQ(Rows.Rows, Records);
    EXPECT_EQ(Rows.FirstKey, Records == 0 ? 0 : 1) << Records;
    EXPECT_EQ(Rows.LastKey, Records) << Records;
    EXPECT_EQ(Rows.Mismatches, 0) << Records;
  }
}

TEST(BestCProgram, RefusesWhatItCannotUseWithItsUsage) {
  const std::vector<std::vector<std::string>> Cases{
      {"--records"}, {"--records", "-1"}, {"--records", "2147483648"}, {"--records", "12x"}, {"--rows", "5"}};
  for (const auto& Arguments : Cases) {
    const TempFolder Folder;
    const ChildResult Result = RunBestC(Folder.Path(), Arguments);
    EXPECT_EQ(Result.Status(), "exit status 2") << Arguments.back();
    EXPECT_NE(Result.Errors.find("usage: speedtest_bestc [--records N]"), std::string::npos) << Result.Errors;
    EXPECT_TRUE(std::filesystem::is_empty(Folder.Path())) << Arguments.back();
  }
}

// A file of that name that is not a database, or one that already holds the
// table: SQLite's message, exit status 1, and the file left as it was.
TEST(BestCProgram, FailsWithSqlitesMessageOnAFileItCannotUse) {
  {
    const TempFolder Folder;
    std::ofstream(Folder.Path() / "BestC.sqlite") << "not a database, just text that is long enough to look like one";
    const ChildResult Result = RunBestC(Folder.Path(), {"--records", "3"});
    EXPECT_EQ(Result.Status(), "exit status 1");
    EXPECT_NE(Result.Errors.find("file is not a database"), std::string::npos) << Result.Errors;
    EXPECT_EQ(Result.Output, "");
  }
  {
    const TempFolder Folder;
    ASSERT_TRUE(RunBestC(Folder.Path(), {"--records", "300"}).Succeeded());
    const ChildResult Again = RunBestC(Folder.Path(), {"--records", "3"});
    EXPECT_EQ(Again.Status(), "exit status 1");
    EXPECT_NE(Again.Errors.find("table \"Table1\" already exists"), std::string::npos) << Again.Errors;
    EXPECT_EQ(ReadBack(Folder.Path() / "BestC.sqlite").Rows, 300);
  }
}

}  // namespace
}  // namespace speedtest
