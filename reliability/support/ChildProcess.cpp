/*
 * Runs a program as a child with fork and execve in a given folder, with its standard output on a
 * pipe that the parent reads, standard error in a log file, standard input from /dev/null, and
 * QT_QPA_PLATFORM forced to offscreen. ReadUntil polls the pipe and appends what arrives to
 * output_ until a deadline or the end of output. Wait drains the pipe and then reaps the child
 * with wait4, keeping its status and peak resident memory. reaped_ stops Signal and the destructor
 * from acting on a pid that is already reaped.
 */
#include "reliability/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace reliability {

bool ChildExit::Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

bool ChildExit::ExitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ChildExit::Describe() const {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& folder,
                           const std::string& errorLog) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));

  // Everything the child needs is made before fork: it only calls
  // async-signal-safe functions afterwards.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) envText.emplace_back(*e);
  envText.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> env;
  for (const std::string& e : envText) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    throw std::runtime_error(std::string("fork: ") + strerror(errno));
  }
  if (pid_ == 0) {
    // 126 marks a failure to prepare the child and 127 a failed execve; the parent sees these
    // through ExitedWith and Describe.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // The pipe ends carry O_CLOEXEC, but the copy dup2 makes on standard output does not, so only
    // standard output keeps the pipe open through execve.
    if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) _exit(126);
    if (!errorLog.empty()) {
      const int err = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    }
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(126);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  // The parent's write end must be closed, or read would never return 0 and the end of output
  // would never be seen.
  close(pipeEnds[1]);
  out_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool ChildProcess::ReadUntil(std::chrono::steady_clock::time_point deadline) {
  if (out_ < 0) return true;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline already past gives a zero timeout, so poll only checks for data waiting now.
    const int timeout = left.count() <= 0 ? 0 : static_cast<int>(left.count());
    pollfd p{out_, POLLIN, 0};
    const int ready = poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of output, or a read error, closes the pipe; with out_ at -1 every later call returns
    // true at once.
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return true;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ChildProcess::Signal(int signal) const {
  if (!reaped_) kill(pid_, signal);
}

ChildExit ChildProcess::Wait() {
  // The output ends when the child and all it started have gone.
  while (!ReadUntil(std::chrono::steady_clock::now() + std::chrono::hours(1))) {
  }
  ChildExit result;
  rusage usage{};
  // wait4 is retried when a signal interrupts it; Linux reports ru_maxrss in kilobytes.
  while (wait4(pid_, &result.status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("wait4: ") + strerror(errno));
  }
  reaped_ = true;
  result.maxResidentKb = usage.ru_maxrss;
  return result;
}

}  // namespace reliability
