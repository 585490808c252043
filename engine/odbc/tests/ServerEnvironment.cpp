#include "engine/odbc/tests/ServerEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace odbctest {
namespace {

std::unique_ptr<pgserver::AvailableServer> server;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { server = std::make_unique<pgserver::AvailableServer>(); }
  void TearDown() override { server.reset(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

const pgserver::Login* TestServer() { return server ? &server->LoginOf() : nullptr; }

std::string ServerConnect(const std::string& password) {
  const pgserver::Login& login = server->LoginOf();
  return "DRIVER={PostgreSQL Unicode};Servername=" + login.host + ";Port=" + std::to_string(login.port) +
         ";Database=" + login.database + ";UID=" + login.user + ";PWD=" + password;
}

std::string ServerConnect() { return ServerConnect(server->LoginOf().password); }

}  // namespace odbctest
