// A program run as a child process in a folder of its own, with its
// standard output read through a pipe, and its end observed with the
// resources it used.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace reliability {

struct ChildExit {
  int status = 0;           // as waitpid gives it
  long maxResidentKb = 0;   // the child's peak resident set
  bool Killed() const;      // ended by SIGKILL
  bool ExitedWith(int code) const;
  std::string Describe() const;
};

class ChildProcess {
 public:
  // Starts argv[0] (a path) with the arguments after it, in folder, with
  // QT_QPA_PLATFORM=offscreen added to the environment. Standard error goes
  // to the file errorLog (truncated), or is inherited when errorLog is empty.
  ChildProcess(const std::vector<std::string>& argv, const std::string& folder, const std::string& errorLog = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills and reaps a child that is still running.
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  // Reads the child's output into Output() until the deadline passes or the
  // output ends; true when it ended.
  bool ReadUntil(std::chrono::steady_clock::time_point deadline);
  const std::string& Output() const { return output_; }

  void Signal(int signal) const;
  // Reads the rest of the output and reaps the child.
  ChildExit Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace reliability
