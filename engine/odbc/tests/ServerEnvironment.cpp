#include "engine/odbc/tests/ServerEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace odbctest {
namespace {

PostgresServer* server = nullptr;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    owned_ = std::make_unique<PostgresServer>();
    server = owned_.get();
  }
  void TearDown() override {
    server = nullptr;
    owned_.reset();
  }

 private:
  std::unique_ptr<PostgresServer> owned_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

PostgresServer* TestServer() { return server; }

std::string ServerConnect(const std::string& password) {
  return "DRIVER={PostgreSQL Unicode};Servername=" + server->SocketFolder() + ";Port=" + std::to_string(server->Port()) +
         ";Database=postgres;UID=" + server->User() + ";PWD=" + password;
}

std::string ServerConnect() { return ServerConnect(server->Password()); }

}  // namespace odbctest
