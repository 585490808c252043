// A throw-away PostgreSQL server for the ODBC tests and the speed test: made
// in a new temporary folder, listening on a Unix socket in that folder only
// (no TCP port), with one login whose password is made at random and kept in
// memory only; stopped, and its folder removed, when the object goes.
// Started by root, it runs as the system's postgres user (PostgreSQL
// refuses root). POSTGRES_BIN names the folder of initdb and pg_ctl; else
// the newest under /usr/lib/postgresql is used.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace pgserver {

// Where a client finds a server and how it logs in: host is a host name or
// the folder of the server's Unix socket.
struct Login {
  std::string host;
  int port = 5432;
  std::string user;
  std::string password;
  std::string database = "postgres";
};

// The account the server's programs run as: this process's own, or the
// system's postgres user when this process is root (PostgreSQL refuses root).
struct RunAs {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

class PostgresServer {
 public:
  PostgresServer();  // throws std::runtime_error, with the server's log
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  const std::string& SocketFolder() const { return folder_; }
  int Port() const { return 5432; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  Login LoginOf() const { return {folder_, Port(), user_, password_, "postgres"}; }

 private:
  void Start();

  std::string folder_, bin_, user_ = "daotest", password_;
  RunAs account_;
  bool running_ = false;
};

// The server a run uses: one's own, when PGHOST names it (with libpq's
// PGPORT, PGUSER, PGPASSWORD and PGDATABASE, their defaults otherwise), or
// else a throw-away one started here and stopped with this object.
class AvailableServer {
 public:
  AvailableServer();  // throws std::runtime_error when none can be started
  const Login& LoginOf() const { return login_; }
  bool Owned() const { return owned_ != nullptr; }

 private:
  std::unique_ptr<PostgresServer> owned_;
  Login login_;
};

}  // namespace pgserver
