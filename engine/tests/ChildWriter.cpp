/*
 * Runs the writer program as a child process whose stdout is a pipe this object reads, and turns
 * that output into lines. A line starting "ok " adds its number to ok_, and one starting "failed "
 * is appended to failures_. WaitFor polls the pipe until a deadline. Wait reaps the child, then
 * drains what is left, so lines written before a kill still count. A partial line stays in
 * pending_ until its newline arrives.
 */
#include "engine/tests/ChildWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace enginetest {

ChildWriter::ChildWriter(const std::string& file, const std::string& prefix, long rows, long idleAfter) {
  int ends[2];
  // With O_CLOEXEC neither end leaks into the child; only the dup2 copy on its stdout survives the
  // exec.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<std::string> args{ENGINE_TEST_WRITER, file, prefix, std::to_string(rows)};
  if (idleAfter >= 0) args.push_back(std::to_string(idleAfter));
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so read reports end of file once the child exits; without
  // this, the drain in Wait would block.
  close(ends[1]);
  if (rc != 0) {
    close(ends[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  out_ = ends[0];
}

ChildWriter::~ChildWriter() {
  if (!reaped_) {
    Kill();
    Wait();
  }
  if (out_ >= 0) close(out_);
}

void ChildWriter::Take(const std::string& line) {
  // rfind at position 0 tests a prefix only; "ok 12" adds 12.
  if (line.rfind("ok ", 0) == 0) ok_.insert(std::stol(line.substr(3)));
  if (line.rfind("failed ", 0) == 0) failures_ += line + "; ";
}

bool ChildWriter::TakeLines(const std::string& word) {
  std::size_t end;
  while ((end = pending_.find('\n')) != std::string::npos) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    Take(line);
    if (!word.empty() && line.rfind(word, 0) == 0) return true;
  }
  return false;
}

bool ChildWriter::WaitFor(const std::string& word, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (TakeLines(word)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Once reaped, Wait has already drained the pipe, so nothing more can arrive.
    if (left.count() <= 0 || reaped_) return false;
    pollfd wait{out_, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ChildWriter::Stop() { kill(pid_, SIGSTOP); }

void ChildWriter::Kill() { kill(pid_, SIGKILL); }

int ChildWriter::Wait() {
  if (reaped_) return status_;
  while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // What it wrote before it ended.
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<std::size_t>(n));
  // An empty word takes every complete line and never stops early.
  TakeLines({});
  return status_;
}

}  // namespace enginetest
