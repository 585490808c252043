// Runs a program as a child process in a given folder and waits for it,
// with what it printed and its peak memory (wait4's ru_maxrss).
//
// The peak is the child's own high-water mark. Linux carries a process's
// high-water mark across execve, so the mark also covers the copy of this
// process that the fork made; the caller keeps itself small while it
// measures (see Comparison), which keeps that copy below what any contender
// needs by itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace speedtest {

struct ChildResult {
  int ExitCode = -1;     // the exit status, or -1 when a signal ended it
  int Signal = 0;        // the signal that ended it, or 0
  std::string Output;    // standard output
  std::string Errors;    // standard error
  long PeakKibibytes = 0;

  bool Succeeded() const { return Signal == 0 && ExitCode == 0; }
  // "exit status 2" or "signal 11"
  std::string Status() const;
  // The status with the last line of the error output, for a one-line
  // message: "exit status 1: speedtest_bestc: open BestC.sqlite: ..."
  std::string Failure() const;
};

// Arguments[0] is the program's path. Throws std::system_error when the
// program cannot be started at all.
ChildResult RunChild(const std::vector<std::string>& Arguments,
                     const std::filesystem::path& Folder);

}  // namespace speedtest
