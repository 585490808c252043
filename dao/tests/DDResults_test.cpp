// What comes back from DAO: lookups by position and name, new wrappers that
// belong to the caller, appended objects that DAO keeps, and the failures
// that leave the caller nothing to free.
#include <functional>
#include <string>

#include "dao/tests/FakeWrappers.h"
#include "platform/dao/DaoErrors.h"

namespace ddtest {
namespace {

class ResultsTest : public WrapperTest {};

TEST_F(ResultsTest, ItemLeavesTheIndexUnchangedAndGivesANewWrapperEachTime) {
  auto Fields = Adopt<TDDFields>(World);
  const Variant Name("TextField");
  const Variant Position(0);
  auto First = Fields->Item(Name);
  auto Second = Fields->Item(Name);
  auto ByPosition = Fields->Item(Position);
  EXPECT_TRUE(Name.IsText());
  EXPECT_EQ(Name.Text(), "TextField");
  EXPECT_EQ(Position.VarType(), VT_I4);
  EXPECT_EQ(Position.Raw().lVal, 0);
  EXPECT_EQ(World.TakeTranscript(),
            "Fields#1.get_Item(VT_BSTR \"TextField\") -> Field#1\n"
            "Fields#1.get_Item(VT_BSTR \"TextField\") -> Field#1\n"
            "Fields#1.get_Item(VT_I4 0) -> Field#2");

  ASSERT_NE(First.get(), Second.get());
  auto* Field = First->GetInterface();
  EXPECT_EQ(World.RefCount(Field), 3u) << "the collection's and one per wrapper";
  First.reset();
  EXPECT_EQ(World.RefCount(Field), 2u);
  Second->SetValue(Variant(1));
  EXPECT_EQ(World.TakeTranscript(), "Field#1.put_Value(VT_I4 1)");
}

TEST_F(ResultsTest, AnAppendedObjectOutlivesItsWrapper) {
  auto TableDef = Adopt<TDDTableDef>(World);
  auto Field = TableDef->CreateField("IntField", 4, 4);
  auto* Fake = Field->GetInterface();
  TableDef->Fields().Append(*Field);
  Field.reset();
  EXPECT_EQ(World.RefCount(Fake), 1u) << "the collection's";
}

struct FailureCase {
  const char* Name;
  const char* Target;
  std::function<void(FakeWorld&)> Call;
};

class Failures : public ResultsTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed call raises EComException with DAO's number, frees what it made
// (checked by the fixture) and leaves nothing to free; a call that reports
// success without an object raises "Unassigned Interface Handle.".
TEST_P(Failures, LeaveNothingBehind) {
  const long Before = World.LiveObjects();
  World.FailNext(GetParam().Target, dao::DaoHResult(dao::errDatabaseExists));
  try {
    GetParam().Call(World);
    ADD_FAILURE() << "nothing raised";
  } catch (const EComException& Error) {
    EXPECT_EQ(Error.Facility, 10);
    EXPECT_EQ(Error.Code, 3204);
    EXPECT_EQ(Error.Message(), "COM Exception - Facility [      10] - Code [    3204]");
  }
  World.NullNext(GetParam().Target);
  ExpectRaises<EInvalidInterface>([&] { GetParam().Call(World); }, "Unassigned Interface Handle.");
  EXPECT_EQ(static_cast<long>(World.LiveObjects()), Before);
  EXPECT_EQ(TDDDatabase::LiveForTesting() + TDDRecordset::LiveForTesting() + TDDField::LiveForTesting(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        FailureCase{"CreateDatabase", "Workspace.CreateDatabase",
                    [](FakeWorld& W) { Adopt<TDDWorkspace>(W)->CreateDatabase("Tempix.MDB", ";LANGID=0x0409", 32); }},
        FailureCase{"OpenRecordset", "Database.OpenRecordset",
                    [](FakeWorld& W) { Adopt<TDDDatabase>(W)->OpenRecordset("Table1", 1, 0); }},
        FailureCase{"CreateField", "TableDef.CreateField",
                    [](FakeWorld& W) { Adopt<TDDTableDef>(W)->CreateField("TextField", 10, 30); }},
        FailureCase{"Item", "Fields.get_Item", [](FakeWorld& W) { Adopt<TDDFields>(W)->Item(Variant("TextField")); }}),
    [](const ::testing::TestParamInfo<FailureCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace ddtest
