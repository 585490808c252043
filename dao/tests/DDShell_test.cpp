// What every wrapper class shares: its message when it has no handle, and
// the cached children (GetProperties, Workspaces, TableDefs, Fields), each
// made by one getter call, kept, and asked for again after a failure.
#include <functional>
#include <string>
#include <typeinfo>

#include "dao/tests/FakeWrappers.h"
#include "platform/dao/DaoErrors.h"

namespace ddtest {
namespace {

using dao::testing::FakeKind;

// ---------------------------------------------------------------- messages

template <class W>
struct Expected;
// Gives one wrapper class its exact missing-handle message. The primary Expected template is only
// declared, so a class in AllClasses without a DD_EXPECTED line fails to compile at
// Expected<TypeParam>::Message rather than passing with a wrong text.
#define DD_EXPECTED(Class, Text)                     \
  template <>                                        \
  struct Expected<Class> {                           \
    static constexpr const char* Message = Text;     \
  };
DD_EXPECTED(TDDdbEngine, "Invalid Dao Engine Interface.")
DD_EXPECTED(TDDWorkspace, "Invalid Dao Workspace Interface.")
DD_EXPECTED(TDDDatabase, "Invalid Dao Database Interface.")
DD_EXPECTED(TDDTableDef, "Invalid Dao TableDef Interface.")
DD_EXPECTED(TDDField, "Invalid Dao Field Interface.")
DD_EXPECTED(TDDIndex, "Invalid Dao Index Interface.")
DD_EXPECTED(TDDRecordset, "Invalid Dao Recordset Interface.")
DD_EXPECTED(TDDQueryDef, "Invalid Dao QueryDef Interface.")
DD_EXPECTED(TDDRelation, "Invalid Dao Relation Interface.")
DD_EXPECTED(TDDUser, "Invalid Dao User Interface.")
DD_EXPECTED(TDDGroup, "Invalid Dao Group Interface.")
DD_EXPECTED(TDDProperty, "Invalid Dao Property Interface.")
DD_EXPECTED(TDDWorkspaces, "Invalid Dao Workspaces Interface.")
DD_EXPECTED(TDDTableDefs, "Invalid Dao TableDefs Interface.")
DD_EXPECTED(TDDFields, "Invalid Dao Fields Interface.")
DD_EXPECTED(TDDProperties, "Invalid Dao Properties Interface.")
#undef DD_EXPECTED

template <class W>
class EveryClass : public WrapperTest {};

using AllClasses = ::testing::Types<TDDdbEngine, TDDWorkspace, TDDDatabase, TDDTableDef, TDDField, TDDIndex,
                                    TDDRecordset, TDDQueryDef, TDDRelation, TDDUser, TDDGroup, TDDProperty,
                                    TDDWorkspaces, TDDTableDefs, TDDFields, TDDProperties>;
// Each typed test below runs once for every one of the sixteen classes in AllClasses, with
// TypeParam set to that class.
TYPED_TEST_SUITE(EveryClass, AllClasses);

// A wrapper built over an empty handle must raise EInvalidInterface with its own class's message
// from every call tried. It is then destroyed at the end of the test while still empty, and
// TearDown checks that no fake or BSTR is left behind.
TYPED_TEST(EveryClass, WithoutAHandleRaisesItsOwnMessageAndCanBeDestroyed) {
  auto Wrapper = Unwrapped<TypeParam>();
  ExpectRaises<EInvalidInterface>([&] { Wrapper->GetInterface(); }, Expected<TypeParam>::Message);
  // if constexpr keeps the branch not taken from being instantiated, so each class only needs the
  // calls of its own branch: GetProperties for TDDObject classes, Refresh and Delete for the rest.
  if constexpr (std::is_base_of_v<TDDObject, TypeParam>) {
    ExpectRaises<EInvalidInterface>([&] { Wrapper->GetProperties(); }, Expected<TypeParam>::Message);
  } else {
    ExpectRaises<EInvalidInterface>([&] { Wrapper->Refresh(); }, Expected<TypeParam>::Message);
    ExpectRaises<EInvalidInterface>([&] { Wrapper->Delete("x"); }, Expected<TypeParam>::Message);
  }
}

// Adopt hands the wrapper the fake's only reference. GetInterface must lend the pointer without
// adding one, so the count stays 1, and destroying the wrapper must release exactly that one. The
// name ends in #1 because each test starts with a fresh FakeWorld.
TYPED_TEST(EveryClass, GivesItsInterfaceBorrowedAndReleasesItOnce) {
  auto Wrapper = Adopt<TypeParam>(this->World);
  auto* Fake = Wrapper->GetInterface();
  EXPECT_EQ(this->World.NameOf(Fake), std::string(FakeKind<typename TypeParam::Interface>::Name) + "#1");
  EXPECT_EQ(this->World.RefCount(Fake), 1u);
  Wrapper.reset();
  EXPECT_FALSE(this->World.IsAlive(Fake));
}

// ----------------------------------------------------------- cached children

struct ChildCase {
  // Also used as the instantiation's test name, so it must be unique and a valid test-name
  // identifier.
  const char* Name;
  // Makes the parent over a fake #1 of its kind.
  std::function<std::unique_ptr<TDDObject>(FakeWorld&)> Make;
  // Returns the cached child collection of a parent made by Make, called more than once to compare
  // identity.
  std::function<TDDCollection&(TDDObject&)> Child;
  // The getter as the fake names it, and the line of its first call.
  const char* Getter;
  // FirstCall is compared verbatim with the transcript of the first successful call, both on a
  // fresh parent and after failures.
  const char* FirstCall;
};

// The strings are function-local statics, one set per W, so the c_str pointers stored in the
// returned ChildCase stay valid after return. For a kind named "Database", Getter is
// "Database.get_Properties" and FirstCall is "Database#1.get_Properties() -> Properties#1".
template <class W>
ChildCase PropertiesOf(const char* Name) {
  static const std::string Kind = FakeKind<typename W::Interface>::Name;
  static const std::string Getter = Kind + ".get_Properties";
  static const std::string First = Kind + "#1.get_Properties() -> Properties#1";
  return {Name, [](FakeWorld& World) -> std::unique_ptr<TDDObject> { return Adopt<W>(World); },
          [](TDDObject& Parent) -> TDDCollection& { return Parent.GetProperties(); }, Getter.c_str(),
          First.c_str()};
}

// Make captures nothing because W is a template argument. Child captures Accessor by value and
// casts the TDDObject back to W; the cast cannot fail here because the parent always comes from
// the same case's Make.
template <class W, class F>
ChildCase ChildOf(const char* Name, F Accessor, const char* Getter, const char* FirstCall) {
  return {Name, [](FakeWorld& World) -> std::unique_ptr<TDDObject> { return Adopt<W>(World); },
          [Accessor](TDDObject& Parent) -> TDDCollection& { return Accessor(dynamic_cast<W&>(Parent)); }, Getter,
          FirstCall};
}

// Four named collection getters plus twelve GetProperties cases, sixteen in all, each becoming one
// instantiation of both CachedChild tests.
std::vector<ChildCase> ChildCases() {
  return {
      ChildOf<TDDdbEngine>("EngineWorkspaces", [](TDDdbEngine& E) -> TDDCollection& { return E.Workspaces(); },
                           "DBEngine.get_Workspaces", "DBEngine#1.get_Workspaces() -> Workspaces#1"),
      ChildOf<TDDDatabase>("DatabaseTableDefs", [](TDDDatabase& D) -> TDDCollection& { return D.TableDefs(); },
                           "Database.get_TableDefs", "Database#1.get_TableDefs() -> TableDefs#1"),
      ChildOf<TDDTableDef>("TableDefFields", [](TDDTableDef& T) -> TDDCollection& { return T.Fields(); },
                           "TableDef.get_Fields", "TableDef#1.get_Fields() -> Fields#1"),
      ChildOf<TDDRecordset>("RecordsetFields", [](TDDRecordset& R) -> TDDCollection& { return R.Fields(); },
                            "Recordset.get_Fields", "Recordset#1.get_Fields() -> Fields#1"),
      PropertiesOf<TDDdbEngine>("EngineProperties"),
      PropertiesOf<TDDWorkspace>("WorkspaceProperties"),
      PropertiesOf<TDDDatabase>("DatabaseProperties"),
      PropertiesOf<TDDTableDef>("TableDefProperties"),
      PropertiesOf<TDDField>("FieldProperties"),
      PropertiesOf<TDDIndex>("IndexProperties"),
      PropertiesOf<TDDRecordset>("RecordsetProperties"),
      PropertiesOf<TDDQueryDef>("QueryDefProperties"),
      PropertiesOf<TDDRelation>("RelationProperties"),
      PropertiesOf<TDDUser>("UserProperties"),
      PropertiesOf<TDDGroup>("GroupProperties"),
      PropertiesOf<TDDProperty>("PropertyProperties"),
  };
}

class CachedChild : public WrapperTest, public ::testing::WithParamInterface<ChildCase> {};

// The first access must make exactly one getter call. The second must return the same wrapper
// object and touch the fake not at all, which the empty transcript proves.
TEST_P(CachedChild, IsMadeByOneGetterCallAndKept) {
  auto Parent = GetParam().Make(World);
  TDDCollection& First = GetParam().Child(*Parent);
  EXPECT_EQ(World.TakeTranscript(), GetParam().FirstCall);
  TDDCollection& Second = GetParam().Child(*Parent);
  EXPECT_EQ(&First, &Second);
  EXPECT_EQ(World.TakeTranscript(), "");
  // The collection's one program reference is the child wrapper's.
  auto* Collection = First.GetInterface();
  EXPECT_EQ(World.RefCount(Collection), 2u) << "the parent's and the wrapper's";
  // Once the parent wrapper is gone, no reference to the collection fake may remain: the cached
  // child must be freed along with its parent.
  Parent.reset();
  EXPECT_FALSE(World.IsAlive(Collection));
}

// Neither a failed getter nor one that succeeds with a null object may leave anything cached. The
// third access must therefore call the getter afresh, producing the same line as a fresh parent,
// and from then on that result is kept.
TEST_P(CachedChild, AfterAFailureCachesNothingAndAsksAgain) {
  auto Parent = GetParam().Make(World);
  World.FailNext(GetParam().Getter, dao::DaoHResult(dao::errItemNotFound));
  EXPECT_THROW(GetParam().Child(*Parent), EComException);
  World.NullNext(GetParam().Getter);
  ExpectRaises<EInvalidInterface>([&] { GetParam().Child(*Parent); }, "Unassigned Interface Handle.");
  // Drops the transcript of the two failed calls, so that only the successful call's line is
  // compared with FirstCall.
  World.ClearTranscript();
  TDDCollection& Child = GetParam().Child(*Parent);
  EXPECT_EQ(World.TakeTranscript(), GetParam().FirstCall);
  EXPECT_EQ(&Child, &GetParam().Child(*Parent));
}

// The case list is built once when the suite is registered. Each instantiation is named from
// ChildCase::Name, for example CachedChild.IsMadeByOneGetterCallAndKept/EngineWorkspaces.
INSTANTIATE_TEST_SUITE_P(EveryAccessor, CachedChild, ::testing::ValuesIn(ChildCases()),
                         [](const ::testing::TestParamInfo<ChildCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace ddtest
