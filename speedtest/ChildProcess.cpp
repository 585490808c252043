/*
 * Starts a program with fork and execv in a chosen folder, collects its standard output and error
 * through two pipes, then reaps it with wait4 to get its status and peak resident memory. A third
 * pipe carries an errno back when chdir, dup2 or execv fails in the child; every pipe is
 * close-on-exec, so a successful execv closes that pipe's write end and the parent reads nothing
 * from it. Drain runs before the wait, so a child blocked on a full pipe keeps being read and can
 * finish.
 */
#include "speedtest/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace speedtest {
namespace {

[[noreturn]] void ThrowErrno(const std::string& What) {
  throw std::system_error(errno, std::generic_category(), What);
}

// Both ends of a pipe, closed when the object goes.
class Pipe {
 public:
  Pipe() {
    if (pipe2(Ends_.data(), O_CLOEXEC) != 0)
      ThrowErrno("making a pipe");
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  int Read() const { return Ends_[0]; }
  int Write() const { return Ends_[1]; }
  void CloseRead() { Close(Ends_[0]); }
  void CloseWrite() { Close(Ends_[1]); }

 private:
  // Setting the end to -1 makes a second close harmless, so the destructor after an explicit
  // CloseWrite never closes a descriptor number that may have been reused.
  static void Close(int& End) {
    if (End >= 0)
      close(End);
    End = -1;
  }
  std::array<int, 2> Ends_{-1, -1};
};

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const std::vector<char*>& Argv, const char* Folder, int Out, int Err,
                            int Report) {
  // dup2 leaves the copies on descriptors 1 and 2 without close-on-exec, so they survive execv
  // while the original pipe ends close.
  if (chdir(Folder) != 0 || dup2(Out, STDOUT_FILENO) < 0 || dup2(Err, STDERR_FILENO) < 0) {
    const int Error = errno;
    (void)!write(Report, &Error, sizeof Error);
    // _exit skips the atexit handlers and stream flushing of the copied parent; the errno written
    // above is what the parent reports.
    _exit(127);
  }
  execv(Argv[0], Argv.data());
  const int Error = errno;
  (void)!write(Report, &Error, sizeof Error);
  _exit(127);
}

// Reads both pipes until both are closed.
void Drain(Pipe& OutPipe, Pipe& ErrPipe, ChildResult& Result) {
  std::array<pollfd, 2> Watched{{{OutPipe.Read(), POLLIN, 0}, {ErrPipe.Read(), POLLIN, 0}}};
  std::array<std::string*, 2> Targets{&Result.Output, &Result.Errors};
  int Open = 2;
  std::array<char, 65536> Buffer{};
  while (Open > 0) {
    // A timeout of -1 blocks until a pipe is readable or hung up; an interrupted poll simply waits
    // again.
    if (poll(Watched.data(), Watched.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      ThrowErrno("waiting for the child's output");
    }
    for (std::size_t Index = 0; Index < Watched.size(); ++Index) {
      if (Watched[Index].fd < 0 || Watched[Index].revents == 0)
        continue;
      const ssize_t Count = read(Watched[Index].fd, Buffer.data(), Buffer.size());
      if (Count > 0) {
        Targets[Index]->append(Buffer.data(), static_cast<std::size_t>(Count));
      } else if (Count == 0 || errno != EINTR) {
        Watched[Index].fd = -1;
        --Open;
      }
    }
  }
}

}  // namespace

std::string ChildResult::Status() const {
  return Signal != 0 ? "signal " + std::to_string(Signal) : "exit status " + std::to_string(ExitCode);
}

std::string ChildResult::Failure() const {
  // Only the last non-blank line of standard error is kept: for Errors "a\nb: x\n\n", End lands on
  // 'x', Begin on the first newline, and the result is the status plus ": b: x".
  const std::size_t End = Errors.find_last_not_of(" \r\n");
  if (End == std::string::npos)
    return Status();
  const std::size_t Begin = Errors.find_last_of('\n', End);
  const std::size_t From = Begin == std::string::npos ? 0 : Begin + 1;
  return Status() + ": " + Errors.substr(From, End - From + 1);
}

ChildResult RunChild(const std::vector<std::string>& Arguments,
                     const std::filesystem::path& Folder) {
  std::vector<std::string> Owned = Arguments;
  std::vector<char*> Argv;
  for (std::string& Argument : Owned)
    Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  const std::string FolderText = Folder.string();

  Pipe OutPipe;
  Pipe ErrPipe;
  Pipe ExecReport;  // carries errno when the child cannot start the program
  const pid_t Child = fork();
  if (Child < 0)
    ThrowErrno("starting " + Arguments.at(0));
  if (Child == 0)
    ExecChild(Argv, FolderText.c_str(), OutPipe.Write(), ErrPipe.Write(), ExecReport.Write());

  // The parent drops its write ends so that each pipe reports end of file once the child and its
  // descendants close theirs.
  OutPipe.CloseWrite();
  ErrPipe.CloseWrite();
  ExecReport.CloseWrite();
  ChildResult Result;
  Drain(OutPipe, ErrPipe, Result);

  int Status = 0;
  rusage Usage{};
  while (wait4(Child, &Status, 0, &Usage) < 0) {
    if (errno != EINTR)
      ThrowErrno("waiting for " + Arguments.at(0));
  }
  int ExecError = 0;
  // A full-sized read means the child wrote an errno before _exit(127); that write is already in
  // the pipe once wait4 has returned.
  if (read(ExecReport.Read(), &ExecError, sizeof ExecError) == static_cast<ssize_t>(sizeof ExecError))
    throw std::system_error(ExecError, std::generic_category(),
                            "starting " + Arguments.at(0) + " in " + FolderText);

  // On Linux ru_maxrss is in kibibytes.
  Result.PeakKibibytes = Usage.ru_maxrss;
  if (WIFEXITED(Status))
    Result.ExitCode = WEXITSTATUS(Status);
  else if (WIFSIGNALED(Status))
    Result.Signal = WTERMSIG(Status);
  return Result;
}

}  // namespace speedtest
