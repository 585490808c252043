// The program itself, headless, against the engine that the build registered,
// in a fresh folder.
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Status stays -1 when the program cannot be started or does not exit normally; lines is the
// output split at each newline.
struct Outcome {
  int status = -1;
  std::vector<std::string> lines;
};

class RapaloProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern's own buffer becomes the
    // folder's name.
    std::string pattern = (fs::temp_directory_path() / "rapalo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs rapalo with the arguments in the folder; standard error joins the
  // output after it.
  Outcome Run(const std::string& arguments) const {
    // The folder and the program path go inside single quotes for the shell, RAPALO_PATH being a
    // string literal joined at compile time; 2>&1 sends standard error into the same pipe.
    const std::string command =
        "cd '" + folder_.string() + "' && '" RAPALO_PATH "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 512> buffer{};
    std::string text;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
    const int status = pclose(pipe);
    // pclose answers a wait status; only a normal exit yields its exit code.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
    return outcome;
  }

  // TextField of every row of Table1 in the order of IntField.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opened read only; finalize and close both accept null, so they run whether or not the open
    // or the prepare succeeded.
    if (sqlite3_open_v2((folder_ / "Rapalo.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT TextField FROM Table1 ORDER BY IntField", -1, &statement, nullptr) ==
          SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
          rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
  }

  fs::path folder_;
};

TEST_F(RapaloProgram, FillsRapaloMdbAndListsFiveLinesThenRefusesASecondRun) {
  const Outcome first = Run("--headless --records 10000");
  EXPECT_EQ(first.status, 0);
  const std::vector<std::string> messages = {"Created Rapalo.MDB - ", "Filled Rapalo.MDB With Data - ",
                                             "Navigated Forward Through Rapalo.MDB - ",
                                             "Navigated Backward Through Rapalo.MDB - ", "Total Time: "};
  ASSERT_EQ(first.lines.size(), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(first.lines[i].rfind(messages[i] + ' ', 0), 0u) << first.lines[i];

  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 10000u);
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], "Entry # " + std::to_string(i + 1));

  // The same folder now holds Rapalo.mdb, so the second run must end with status 1 and a single
  // line of error.
  const Outcome second = Run("--headless --records 10000");
  EXPECT_EQ(second.status, 1);
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_EQ(second.lines[0].rfind("Run-time error '3204': Database already exists", 0), 0u) << second.lines[0];
}

}  // namespace
