// Tempix and Rapalo as the speed test runs them: built programs, each run in
// a fresh folder, with no display. Both must take the same command line with
// the same answers, and print the one report that ParseContenderReport reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "speedtest/ChildProcess.h"
#include "speedtest/ContenderReport.h"
#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

struct Program {
  const char* Name;
  const char* Path;
};

constexpr Program Tempix{"tempix", TEMPIX_PATH};
constexpr Program Rapalo{"rapalo", RAPALO_PATH};

struct FinishedRun {
  ChildResult Result;
  std::vector<std::filesystem::path> FilesLeft;  // in the folder it ran in
};

FinishedRun RunIn(const Program& Chosen, std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), Chosen.Path);
  const TempFolder Folder;
  FinishedRun Done{RunChild(Arguments, Folder.Path()), {}};
  for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
    Done.FilesLeft.push_back(Entry.path().filename());
  return Done;
}

// Every occurrence of From in Text replaced by To.
std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  for (std::size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

class ContenderPrograms : public ::testing::Test {
 protected:
  // As on a machine without a display: a program that made a QApplication
  // for its window would abort.
  void SetUp() override {
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      unsetenv(Name);
  }
};

TEST_F(ContenderPrograms, AnswerTheSameCommandLinesAlikeWithoutOpeningAWindow) {
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::string Says;  // what Tempix prints on its first line
  };
  const std::vector<Case> Cases{
      {{"--help"}, 0, "usage: tempix [--records TEXT] [--headless [--json] [--no-limit]]"},
      {{"--records", "--json"}, 2, "tempix: --records needs the number of records, not the flag --json"},
      {{"--headless", "--records"}, 2, "tempix: --records needs the number of records"},
      {{"--json"}, 2, "tempix: --json needs --headless"},
      {{"--records", "2000", "--no-limit"}, 2, "tempix: --no-limit needs --headless"},
      {{"--headless", "--no-limit", "--records", "2000x"}, 2,
       "tempix: --no-limit needs a whole number of records from 0 to 2147483647, not \"2000x\""},
      // Qt's own option is refused too (xcb: a program that handed it to Qt
      // would fail for want of a display rather than wait in its window).
      {{"-platform", "xcb"}, 2, "tempix: unknown argument: -platform"},
  };
  for (const Case& C : Cases) {
    const std::string Shown = C.Arguments.front() + " ...";
    const FinishedRun T = RunIn(Tempix, C.Arguments);
    const FinishedRun R = RunIn(Rapalo, C.Arguments);
    EXPECT_EQ(T.Result.Status(), "exit status " + std::to_string(C.Status)) << Shown << T.Result.Errors;
    EXPECT_EQ(R.Result.Status(), "exit status " + std::to_string(C.Status)) << Shown << R.Result.Errors;
    const std::string& Said = C.Status == 0 ? T.Result.Output : T.Result.Errors;
    EXPECT_EQ(Said.substr(0, Said.find('\n')), C.Says) << Shown;
    EXPECT_EQ(Replaced(T.Result.Output, "tempix", "rapalo"), R.Result.Output) << Shown;
    EXPECT_EQ(Replaced(T.Result.Errors, "tempix", "rapalo"), R.Result.Errors) << Shown;
    EXPECT_TRUE(T.FilesLeft.empty() && R.FilesLeft.empty()) << Shown;
  }
}

// A window needs a display: without one, both say so and end, where Qt
// would abort.
TEST_F(ContenderPrograms, WithoutADisplayTheWindowIsRefusedWithAReason) {
  for (const std::vector<std::string>& Arguments : {std::vector<std::string>{}, {"--records", "2000"}}) {
    const FinishedRun T = RunIn(Tempix, Arguments);
    const FinishedRun R = RunIn(Rapalo, Arguments);
    EXPECT_EQ(T.Result.Status(), "exit status 1") << T.Result.Errors;
    EXPECT_EQ(R.Result.Status(), "exit status 1") << R.Result.Errors;
    EXPECT_EQ(T.Result.Errors,
              "tempix: no display to show the window on (DISPLAY is not set); --headless runs without one\n");
    EXPECT_EQ(Replaced(T.Result.Errors, "tempix", "rapalo"), R.Result.Errors);
    EXPECT_TRUE(T.FilesLeft.empty() && R.FilesLeft.empty());
  }
}

// The figure that a result line shows after its last blank, e.g. 12 or .5.
double ShownSeconds(const std::string& Text) {
  return std::strtod(Text.substr(Text.find_last_of(' ') + 1).c_str(), nullptr);
}

TEST_F(ContenderPrograms, PrintTheOneReportThatTheSpeedTestReads) {
  struct Case {
    std::vector<std::string> Arguments;
    std::int64_t Records;
    bool NoLimit;
  };
  const std::vector<Case> Cases{
      {{"--headless", "--records", "1500", "--json"}, 1500, false},
      {{"--headless", "--records", "3", "--json", "--no-limit"}, 3, true},
      {{"--headless", "--json"}, 10000, false},  // the same default in both
  };
  for (const Program& Chosen : {Tempix, Rapalo}) {
    for (const Case& C : Cases) {
      const std::string Shown = std::string(Chosen.Name) + " " + C.Arguments[1];
      const FinishedRun Done = RunIn(Chosen, C.Arguments);
      ASSERT_TRUE(Done.Result.Succeeded()) << Shown << ": " << Done.Result.Status() << " " << Done.Result.Errors;
      EXPECT_EQ(Done.Result.Errors, "") << Shown;
      const ContenderReport Report = ParseContenderReport(Done.Result.Output);
      EXPECT_EQ(Report.Records, C.Records) << Shown;
      EXPECT_EQ(Report.NoLimit, C.NoLimit) << Shown;
      for (std::size_t Index = 0; Index < StageCount; ++Index)
        EXPECT_EQ(Report.Seconds[Index], ShownSeconds(Report.Texts[Index])) << Shown << ": " << Report.Texts[Index];
      EXPECT_EQ(Report.Texts[4].rfind("Total Time: ", 0), 0u) << Shown << ": " << Report.Texts[4];
      EXPECT_GE(Report.Times[Stage::Total], Report.Times[Stage::Fill]) << Shown;
    }
  }
}

}  // namespace
}  // namespace speedtest
