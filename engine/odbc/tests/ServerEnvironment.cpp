/*
 * Ties the run's PostgreSQL server to a gtest global environment, registered during static
 * initialization so that it exists from before the first test until after the last. The helpers
 * read the server's login to build a driver connect string, and run two-column queries through the
 * engine's own ODBC connection.
 */
#include "engine/odbc/tests/ServerEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/odbc/OdbcConnection.h"

namespace odbctest {
namespace {

std::unique_ptr<pgserver::AvailableServer> server;

class ServerEnvironment : public ::testing::Environment {
 public:
  // If the server's construction throws, server stays null, which TestServer reports.
  void SetUp() override { server = std::make_unique<pgserver::AvailableServer>(); }
  void TearDown() override { server.reset(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

const pgserver::Login* TestServer() { return server ? &server->LoginOf() : nullptr; }

std::string ServerConnect(const std::string& password) {
  // server is dereferenced unchecked, so this is callable only while the environment is set up.
  const pgserver::Login& login = server->LoginOf();
  return "DRIVER={PostgreSQL Unicode};Servername=" + login.host + ";Port=" + std::to_string(login.port) +
         ";Database=" + login.database + ";UID=" + login.user + ";PWD=" + password;
}

std::string ServerConnect() { return ServerConnect(server->LoginOf().password); }

std::vector<std::string> ServerRows(const std::string& sql) {
  engine::odbc::OdbcConnection connection{engine::SecretText(ServerConnect())};
  engine::odbc::OdbcStatement statement(connection, sql);
  statement.Execute();
  // row has two cells, so only the first two columns of each fetched row are formatted.
  std::vector<engine::odbc::Cell> row(2);
  std::vector<std::string> rows;
  while (statement.Fetch(row))
    rows.push_back((row[0].null ? "null" : row[0].bytes) + "|" + (row[1].null ? "null" : row[1].bytes));
  return rows;
}

}  // namespace odbctest
