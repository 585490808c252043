/*
 * Tests RunChild. It runs a command in a given folder and returns a ChildResult with separate
 * standard output and error, the exit code or signal, a status text and peak memory. It throws
 * system_error when the program cannot start. TempFolder removes its folder, contents included,
 * when it goes out of scope.
 */
#include "speedtest/ChildProcess.h"

#include <gtest/gtest.h>

#include <system_error>

#include "speedtest/TempFolder.h"

namespace speedtest {
namespace {

TEST(RunChild, RunsInTheFolderAndKeepsBothOutputsApart) {
  std::filesystem::path Kept;
  {
    const TempFolder Folder;
    Kept = Folder.Path();
    // The 200,000 bytes of output exceed a pipe's buffer, so the output must be read while the
    // child runs, not only after it exits.
    const ChildResult Result = RunChild(
        {"/bin/sh", "-c", "pwd; touch made; echo oops >&2; head -c 200000 /dev/zero | tr '\\0' x; exit 3"},
        Folder.Path());
    EXPECT_EQ(Result.ExitCode, 3);
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_EQ(Result.Status(), "exit status 3");
    EXPECT_EQ(Result.Output.substr(0, Result.Output.find('\n')), Folder.Path().string());
    // The expected size is the pwd line, plus its newline, plus 200,000 bytes.
    EXPECT_EQ(Result.Output.size(), Folder.Path().string().size() + 1 + 200000)
        << "output larger than a pipe's buffer is read whole";
    EXPECT_EQ(Result.Errors, "oops\n");
    EXPECT_GT(Result.PeakKibibytes, 0);
    EXPECT_TRUE(std::filesystem::exists(Folder.Path() / "made"));
  }
  // Kept outlives Folder, so this checks that the folder is gone after the block.
  EXPECT_FALSE(std::filesystem::exists(Kept)) << "the folder goes with its contents";
}

TEST(RunChild, ReportsASignalAndAProgramThatCannotStart) {
  const TempFolder Folder;
  const ChildResult Killed = RunChild({"/bin/sh", "-c", "kill -9 $$"}, Folder.Path());
  EXPECT_EQ(Killed.Signal, 9);
  EXPECT_EQ(Killed.Status(), "signal 9");
  // A program that cannot start throws instead of returning a failed ChildResult.
  EXPECT_THROW(RunChild({"/no/such/program"}, Folder.Path()), std::system_error);
}

}  // namespace
}  // namespace speedtest
