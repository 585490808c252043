// Another process that writes a database through the engine
// (WriterProcess.cpp), seen from a test: its lines as they come, and a kill
// at any moment.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace enginetest {

class ChildWriter {
 public:
  // Starts the writer on file, adding rows rows "prefix <n>"; with
  // idleAfter >= 0 it stops calling the engine after that many rows.
  ChildWriter(const std::string& file, const std::string& prefix, long rows, long idleAfter = -1);
  ChildWriter(const ChildWriter&) = delete;
  ChildWriter& operator=(const ChildWriter&) = delete;
  // Kills and reaps a writer still running.
  ~ChildWriter();

  // Reads the writer's lines until one begins with word (true), or its
  // output ends or bound passes (false).
  bool WaitFor(const std::string& word, std::chrono::seconds bound);
  // The rows whose Update answered S_OK, and the failures, in the lines
  // read so far.
  const std::set<long>& Ok() const { return ok_; }
  const std::string& Failures() const { return failures_; }
  // SIGSTOP, SIGKILL; Wait reaps it and gives waitpid's status.
  void Stop();
  void Kill();
  int Wait();

 private:
  void Take(const std::string& line);
  // Takes the complete lines read; true at one that begins with word.
  bool TakeLines(const std::string& word);

  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string pending_;
  std::set<long> ok_;
  std::string failures_;
};

}  // namespace enginetest
