// RegisterDatabase: a user data source written through unixODBC's
// installer, which a program then opens on a real PostgreSQL server.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/odbc/tests/OdbcProbe.h"
#include "engine/odbc/tests/ServerEnvironment.h"
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Set by each test's SetUp and read by the helpers; the login belongs to the test server.
const pgserver::Login* server = nullptr;

// Reads the whole file into a string; a file that cannot be opened yields an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DataSourcesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    server = odbctest::TestServer();
    // A failed ASSERT in SetUp stops the test before the environment variable is changed.
    ASSERT_NE(server, nullptr);
    // The user's own sources stay untouched: the installer writes here.
    ini_ = PathOf("odbc.ini");
    ::setenv("ODBCINI", ini_.c_str(), 1);
  }
  // The environment variable is removed before the base TearDown, so later tests read the user's
  // default sources again.
  void TearDown() override {
    ::unsetenv("ODBCINI");
    EngineTest::TearDown();
  }
  HRESULT Register(const std::string& dsn, const std::string& driver, const std::string& attributes) {
    return engine_->RegisterDatabase(OwnedBstr(dsn).get(), OwnedBstr(driver).get(), VARIANT_TRUE,
                                     OwnedBstr(attributes).get());
  }
  // The attributes mix the \r, \r\n and \n line ends, so registration must accept each of them as
  // a separator.
  std::string ServerAttributes() const {
    return "Servername=" + server->host + "\rPort=" + std::to_string(server->port) +
           "\r\nDatabase=" + server->database + "\n";
  }

  std::string ini_;
};

TEST_F(DataSourcesTest, ARegisteredSourceOpensOnTheServerWithTheRightPasswordOnly) {
  ASSERT_EQ(Register("Dao Test", "PostgreSQL Unicode", ServerAttributes()), S_OK) << LastErrorDescription();
  const std::string written = FileText(ini_);
  EXPECT_NE(written.find("[Dao Test]"), std::string::npos) << written;
  EXPECT_NE(written.find("Database"), std::string::npos) << written;

  std::string message;
  EXPECT_TRUE(odbctest::OdbcConnects("DSN=Dao Test;UID=" + server->user + ";PWD=" + server->password, &message))
      << message;
  // A wrong password must fail, and the driver's message, which has to mention the password, is
  // passed through unchanged.
  EXPECT_FALSE(odbctest::OdbcConnects("DSN=Dao Test;UID=" + server->user + ";PWD=wrong", &message));
  EXPECT_NE(message.find("password"), std::string::npos) << message;

  // Registering again rewrites it.
  ASSERT_EQ(Register("Dao Test", "PostgreSQL Unicode", "Servername=/nowhere"), S_OK) << LastErrorDescription();
  // The rewritten source points at /nowhere, so even the right password no longer connects, which
  // shows the old entry was replaced.
  EXPECT_FALSE(odbctest::OdbcConnects("DSN=Dao Test;UID=" + server->user + ";PWD=" + server->password, &message));
}

TEST_F(DataSourcesTest, RefusalsSayWhyAndQuoteNoLineOfTheAttributes) {
  const struct Case {
    const char* dsn;
    const char* driver;
    const char* attributes;
    const char* reason;
  } refused[] = {
      {"X", "No Such Driver", "", "no ODBC driver is installed as No Such Driver"},
      {"", "PostgreSQL Unicode", "", "needs a name"},
      {"A;B", "PostgreSQL Unicode", "", "cannot hold"},
      {"X", "PostgreSQL Unicode", "Servername=here\rsecret-token", "attribute line 2 has no '='"},
      {"X", "PostgreSQL Unicode", "PWD=secret-token", "does not keep a password"},
      {"X", "PostgreSQL Unicode", " password =secret-token", "does not keep a password"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.attributes);
    // Each refusal is DAO's 3146 with its reason in the description.
    EXPECT_EQ(Dao(Register(c.dsn, c.driver, c.attributes)), 3146u);
    const std::string description = LastErrorDescription();
    EXPECT_NE(description.find(c.reason), std::string::npos) << description;
    EXPECT_EQ(description.find("secret-token"), std::string::npos) << description;
  }
  // No refusal may write the secret text into the ini file either.
  EXPECT_EQ(FileText(ini_).find("secret-token"), std::string::npos);
}

}  // namespace
}  // namespace enginetest
