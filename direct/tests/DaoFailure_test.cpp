#include "direct/DaoFailure.h"

#include <gtest/gtest.h>

#include "direct/tests/ComStub.h"
#include "direct/tests/FakeDao.h"
#include "platform/dao/DaoErrors.h"

namespace rapalo {
namespace {

struct FailureCase {
  HRESULT hr;
  unsigned errorsNumber;  // what DBEngine.Errors holds (0: empty)
  const char* report;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << std::hex << c.hr << std::dec << ' ' << c.errorsNumber; }
};

class DescribeDaoFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DescribeDaoFailureTest, GivesTheNumberAndTheDescription) {
  testing::FakeDaoWorld world;
  world.errorNumber = GetParam().errorsNumber;
  world.errorDescription = "Database already exists.";
  {
    ComPtr<dao::DBEngine> engine = testing::MakeFakeEngine(world);
    EXPECT_EQ(DescribeDaoFailure(GetParam().hr, engine.get()).Report(), GetParam().report);
  }
  EXPECT_EQ(testing::gLiveFakeObjects, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DescribeDaoFailureTest,
    ::testing::Values(
        FailureCase{dao::DaoHResult(dao::errDatabaseExists), 3204, "Run-time error '3204':\nDatabase already exists."},
        // Errors describes another failure, or none: the number alone is sure
        FailureCase{dao::DaoHResult(dao::errNoCurrentRecord), 3204,
                    "Run-time error '3021':\nApplication-defined or object-defined error"},
        FailureCase{dao::DaoHResult(dao::errNoCurrentRecord), 0,
                    "Run-time error '3021':\nApplication-defined or object-defined error"},
        FailureCase{E_FAIL, 3204, "Run-time error '-2147467259 (80004005)':\nAutomation error"}));

TEST(DescribeDaoFailure, NamesAnEngineThatIsNotRegistered) {
  const RunError error = DescribeDaoFailure(REGDB_E_CLASSNOTREG, nullptr);
  EXPECT_EQ(error.Number(), "-2147221164 (80040154)");
  EXPECT_EQ(error.Description(), "Automation error: class not registered (is DAO's engine registered?)");
}

}  // namespace
}  // namespace rapalo
