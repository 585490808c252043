/*
 * Starts and stops a private PostgreSQL server, or takes one already named by the environment.
 * PostgresServer's constructor picks the server binaries, a random password and a temporary
 * folder. Start then writes a one-off password file, runs initdb, appends socket-only settings to
 * postgresql.conf and starts the server with pg_ctl. Each program goes through Run, which forks
 * and, under root, switches to the postgres account before exec. Start keeps that account in
 * account_ so the destructor stops the server as the same user before removing the folder.
 */
#include "platform/postgres/PostgresServer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pgserver {
namespace {

// POSTGRES_BIN wins when set. Otherwise the bin folder holding initdb whose path compares greatest
// as a string is taken.
std::string NewestBin() {
  if (const char* given = std::getenv("POSTGRES_BIN")) return given;
  std::string best;
  std::error_code ignored;
  // A missing /usr/lib/postgresql only sets ignored and yields no entries, leading to the throw
  // below.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    const std::string bin = (entry.path() / "bin").string();
    if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
  }
  if (best.empty()) throw std::runtime_error("no PostgreSQL server (Debian's postgresql package holds it)");
  return best;
}

std::string RandomPassword() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  std::string password;
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 24 characters from a 36-character alphabet, each drawn from one byte of /dev/urandom taken
  // modulo 36.
  for (int i = 0; i < 24; ++i) password += kDigits[static_cast<unsigned char>(random.get()) % 36];
  return password;
}

// Reads a whole file into a string; used to put the logs into error messages.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs argv (no shell) in folder and waits; true when it exits with 0. The
// child drops to account itself (no su or runuser: no login session, no PAM).
bool Run(std::vector<std::string> argv, const RunAs& account, const std::string& folder, const std::string& log) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Opened before the account switch, and the descriptor stays usable afterwards; both stdout
    // and stderr append to the log.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    // setgroups, then setgid, must come before setuid, because once the uid is no longer root the
    // group changes are refused. Exit 126 marks a failed switch or chdir, and 127 a failed exec;
    // the parent reads either as failure.
    if (account.change && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)) _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    // The pointers refer to the child's copy of argv's strings, which stay alive until execv.
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // waitpid is called again for as long as it returns an error, such as an interrupted wait.
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// bin_ and password_ are set before the folder exists. If Start throws, the folder is removed here
// and the exception rethrown, because the destructor does not run when a constructor throws.
PostgresServer::PostgresServer() : bin_(NewestBin()), password_(RandomPassword()) {
  // mkdtemp replaces the six X characters in place, so the array must be writable.
  char folder[] = "/tmp/dao-pg-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder for the server");
  folder_ = folder;
  try {
    Start();
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

void PostgresServer::Start() {
  RunAs account;  // also account_, for the stop
  // Under root the folder is handed to the postgres account, which every program below runs as;
  // otherwise they run as this process.
  if (geteuid() == 0) {
    const passwd* postgres = getpwnam("postgres");
    if (!postgres || chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0)
      throw std::runtime_error("the postgres user cannot own " + folder_);
    account = {true, postgres->pw_uid, postgres->pw_gid};
  }
  account_ = account;
  const std::string log = folder_ + "/server.log";
  const std::string pwfile = folder_ + "/pw";
  {
    // Read by initdb once, then gone.
    const int fd = ::open(pwfile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // O_EXCL with mode 0600 makes a new file that only its owner can read; a short write counts as
    // failure.
    const bool written =
        fd >= 0 && ::write(fd, password_.data(), password_.size()) == static_cast<ssize_t>(password_.size());
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("the password file cannot be written");
    if (account.change && chown(pwfile.c_str(), account.uid, account.gid) != 0)
      throw std::runtime_error("the password file cannot be given to the postgres user");
  }
  const std::string data = folder_ + "/data";
  const bool made = Run({bin_ + "/initdb", "-D", data, "-U", user_, "--pwfile=" + pwfile, "-A", "scram-sha-256",
                         "-E", "UTF8", "--locale=C", "--no-sync"},
                        account, folder_, log);
  // The password file is removed whether initdb succeeded or not, before any failure is reported.
  std::filesystem::remove(pwfile);
  if (!made) throw std::runtime_error("initdb failed:\n" + FileText(log));
  {
    std::ofstream conf(data + "/postgresql.conf", std::ios::app);
    // Appended lines override earlier ones in the file. An empty listen_addresses turns TCP off,
    // the socket goes in folder_, and fsync and synchronous_commit are off for speed.
    conf << "listen_addresses = ''\nunix_socket_directories = '" << folder_ << "'\nport = " << Port()
         << "\nfsync = off\nsynchronous_commit = off\n";
  }
  // -w waits until the start completes. postgres.log takes the server's own output, while
  // server.log keeps the programs' output.
  if (!Run({bin_ + "/pg_ctl", "-D", data, "-l", folder_ + "/postgres.log", "-w", "start"}, account, folder_, log))
    throw std::runtime_error("the server did not start:\n" + FileText(log) + FileText(folder_ + "/postgres.log"));
  // Set only after a successful start, so the destructor never tries to stop a server that did not
  // run.
  running_ = true;
}

PostgresServer::~PostgresServer() {
  // Immediate shutdown, waited for with -w; the data go with the folder anyway.
  if (running_)
    Run({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}, account_, folder_,
        folder_ + "/server.log");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

namespace {

// An unset or empty variable gives fallback.
std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

AvailableServer::AvailableServer() {
  // A non-empty PGHOST selects an outside server. The port defaults to 5432, the user comes from
  // PGUSER, then USER, then postgres, and the password is empty unless PGPASSWORD sets it.
  if (const char* host = std::getenv("PGHOST"); host && *host) {
    const char* user = std::getenv("USER");
    login_.host = host;
    // std::stoi throws when PGPORT is not a number.
    login_.port = std::stoi(Setting("PGPORT", "5432"));
    login_.user = Setting("PGUSER", user ? user : "postgres");
    login_.password = Setting("PGPASSWORD", "");
    // login_.user is assigned just above, so the database defaults to the user's name.
    login_.database = Setting("PGDATABASE", login_.user.c_str());
    return;
  }
  // Otherwise a private server is started and owned, and its login points at the socket folder.
  owned_ = std::make_unique<PostgresServer>();
  login_ = owned_->LoginOf();
}

}  // namespace pgserver

