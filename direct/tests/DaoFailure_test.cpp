/*
 * Checks how DescribeDaoFailure turns an HRESULT and the engine's Errors collection into a
 * run-time error report, using a scripted fake world. Across these cases the description from
 * Errors is used only when the number stored in Errors matches the failing DAO code; otherwise a
 * generic text follows the number. Each case also fixes exactly which Errors calls were made, and
 * requires that no fake COM object stays alive.
 */
#include "direct/DaoFailure.h"

#include <string>

#include <gtest/gtest.h>

#include "direct/tests/RunDoubles.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/ComPtr.h"

namespace rapalo {
namespace {

struct FailureCase {
  HRESULT hr;
  unsigned errorsNumber;  // what DBEngine.Errors holds (0: empty)
  const char* report;
  std::string calls;  // how Errors was read
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << std::hex << c.hr << std::dec << ' ' << c.errorsNumber; }
};

class DescribeDaoFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DescribeDaoFailureTest, GivesTheNumberAndTheDescription) {
  testing::FakeWorld world;
  testing::ScriptErrors(world, GetParam().errorsNumber, "Database already exists.");
  {
    // The inner scope releases the engine before the transcript and live-object checks, so a
    // reference DescribeDaoFailure failed to release shows up as LiveObjects above zero.
    ComPtr<dao::DBEngine> engine = ComPtr<dao::DBEngine>::Adopt(world.NewEngine());
    EXPECT_EQ(DescribeDaoFailure(GetParam().hr, engine.get()).Report(), GetParam().report);
  }
  EXPECT_EQ(world.Transcript(), GetParam().calls);
  EXPECT_EQ(world.LiveObjects(), 0u);
}

// Errors read as far as its count, its last entry's number, its description.
const std::string kReadCount = "DBEngine#1.get_Errors() -> Errors#1\nErrors#1.get_Count() -> I2 ";
const std::string kReadNumber =
    kReadCount + "1\nErrors#1.get_Item(VT_I2 0) -> Error#1\nError#1.get_Number() -> I4 3204";
const std::string kReadAll = kReadNumber + "\nError#1.get_Description() -> BSTR \"Database already exists.\"";

// The E_FAIL case is not a DAO code, so Errors is never read and the transcript stays empty; its
// number is shown in decimal and then in hex.
INSTANTIATE_TEST_SUITE_P(
    Failures, DescribeDaoFailureTest,
    ::testing::Values(
        FailureCase{dao::DaoHResult(dao::errDatabaseExists), 3204, "Run-time error '3204':\nDatabase already exists.",
                    kReadAll},
        // Errors describes another failure, or none: the number alone is sure
        FailureCase{dao::DaoHResult(dao::errNoCurrentRecord), 3204,
                    "Run-time error '3021':\nApplication-defined or object-defined error", kReadNumber},
        FailureCase{dao::DaoHResult(dao::errNoCurrentRecord), 0,
                    "Run-time error '3021':\nApplication-defined or object-defined error", kReadCount + "0"},
        FailureCase{E_FAIL, 3204, "Run-time error '-2147467259 (80004005)':\nAutomation error", ""}));

TEST(DescribeDaoFailure, NamesAnEngineThatIsNotRegistered) {
  // No engine is passed, and class-not-registered is reported without reading Errors.
  const RunError error = DescribeDaoFailure(REGDB_E_CLASSNOTREG, nullptr);
  EXPECT_EQ(error.Number(), "-2147221164 (80040154)");
  EXPECT_EQ(error.Description(), "Automation error: class not registered (is DAO's engine registered?)");
}

}  // namespace
}  // namespace rapalo
