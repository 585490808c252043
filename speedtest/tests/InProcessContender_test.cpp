/*
 * Tests RunInProcessContender for each library contender. Each run happens in a fresh folder with
 * 3 records. The returned report is checked, and then the rows are read back from the SQLite file
 * the contender wrote. Program contenders are refused by name, and the SQLite reference refuses a
 * file whose table already exists.
 */
#include "speedtest/InProcessContender.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "speedtest/reference/SqliteReference.h"
#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

// Runs the test body inside a fresh folder, as speedtest runs a contender.
class InFreshFolder : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
 protected:
  // The contender writes its file by a relative name, so changing folder puts the file in the
  // temporary folder.
  void SetUp() override { std::filesystem::current_path(Folder_.Path()); }
  void TearDown() override { std::filesystem::current_path(Previous_); }

 private:
  // Previous_ is declared first, so it is captured before Folder_ is made. TearDown restores it
  // before Folder_ is destroyed, so the folder is never removed while it is the current one.
  std::filesystem::path Previous_ = std::filesystem::current_path();
  TempFolder Folder_;
};

std::vector<std::string> Rows(const char* File) {
  sqlite3* Db = nullptr;
  // Read-only opening does not create a missing file, so a contender that wrote nothing fails
  // here.
  EXPECT_EQ(sqlite3_open_v2(File, &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* Select = nullptr;
  // ORDER BY 1 sorts the joined text, so "10:..." would sort before "2:...". With 3 rows the order
  // is 1, 2, 3.
  EXPECT_EQ(sqlite3_prepare_v2(Db, "SELECT IntField || ':' || TextField FROM Table1 ORDER BY 1", -1,
                               &Select, nullptr),
            SQLITE_OK);
  std::vector<std::string> Found;
  while (sqlite3_step(Select) == SQLITE_ROW)
    Found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Select, 0)));
  sqlite3_finalize(Select);
  sqlite3_close(Db);
  return Found;
}

TEST_P(InFreshFolder, WritesTheSpeedTestsRowsAndReportsEveryStage) {
  const auto [Name, File] = GetParam();
  // QCoreApplication keeps a reference to Argc, so Argc and Argv live as long as Application.
  int Argc = 1;
  char Program[] = "speedtest_tests";
  char* Argv[] = {Program, nullptr};
  const QCoreApplication Application(Argc, Argv);  // Qt SQL's driver is a plugin

  const ContenderReport Report = RunInProcessContender(Name, 3);
  EXPECT_EQ(Report.Records, 3);
  EXPECT_FALSE(Report.NoLimit);
  for (Stage S : AllStages) {
    EXPECT_GE(Report.Times[S], 0.0) << StageName(S);
    EXPECT_FALSE(Report.Texts[static_cast<std::size_t>(S)].empty()) << StageName(S);
  }
  EXPECT_GE(Report.Times[Stage::Total], Report.Times[Stage::Fill]);
  // Each row i holds IntField i and TextField "Entry #i".
  EXPECT_EQ(Rows(File), (std::vector<std::string>{"1:Entry #1", "2:Entry #2", "3:Entry #3"}));
}

INSTANTIATE_TEST_SUITE_P(EachContender, InFreshFolder,
                         ::testing::Values(std::pair{"reference", "Reference.sqlite"},
                                           std::pair{"sqlitecpp", "SqliteCpp.sqlite"},
                                           std::pair{"soci", "Soci.sqlite"},
                                           std::pair{"qtsql", "QtSql.sqlite"}),
                         [](const auto& Info) { return std::string(Info.param.first); });

TEST(RunInProcessContender, RefusesTheProgramsContenders) {
  // Contenders run as separate programs are refused by name with invalid_argument.
  EXPECT_THROW(RunInProcessContender("tempix", 3), std::invalid_argument);
  EXPECT_THROW(RunInProcessContender("bestc", 3), std::invalid_argument);
}

// The reference refuses a file that already holds its table; the sanitizer
// build's leak check proves that the refused connection was closed.
TEST(SqliteReference, RefusesAnExistingTableAndLeavesNothingOpen) {
  const TempFolder Folder;
  const std::string File = (Folder.Path() / "Twice.sqlite").string();
  { const reference::SqliteReference First(File); }
  EXPECT_THROW(const reference::SqliteReference Second(File), std::runtime_error);
}

}  // namespace
}  // namespace speedtest
