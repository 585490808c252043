// The Properties collection of every object: a property it has is found by
// name and by position; a name it lacks is 3270 ("Property not found", which
// DAO's users trap before they create the property), and a position past
// either end is 3265, as in every collection.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// The fixture keeps the database as a member. TearDown drops it before the base class tears down
// the rest of the fixture.
class PropertiesTest : public EngineTest {
 protected:
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  ComPtr<dao::Database> db_;
};

TEST_F(PropertiesTest, AMissingNameIsPropertyNotFoundAndAPositionOutOfRangeIsItemNotFound) {
  db_ = CreateDatabase("Props.mdb");
  DefineTable1(db_.get());
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "Table1");
  ASSERT_TRUE(tdf);
  // The index makes sure the table's Indexes has an item 0 to test.
  ASSERT_EQ(AddIndex(tdf.get(), "PrimaryKey", "IntField", true, true), S_OK);
  ComPtr<dao::Fields> defFields;
  ASSERT_EQ(tdf->get_Fields(defFields.Out()), S_OK);
  ComPtr<dao::Field> defField;
  ASSERT_EQ(defFields->get_Item(OwnedVariant::I2(0).get(), defField.Out()), S_OK);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  ComPtr<dao::Index> index;
  ASSERT_EQ(indexes->get_Item(OwnedVariant::I2(0).get(), index.Out()), S_OK);
  auto rs = OpenTable(db_.get(), "Table1");
  ComPtr<dao::Fields> rsFields;
  ASSERT_EQ(rs->get_Fields(rsFields.Out()), S_OK);
  ComPtr<dao::Field> rsField;
  ASSERT_EQ(rsFields->get_Item(OwnedVariant::Text("TextField").get(), rsField.Out()), S_OK);
  ComPtr<dao::Workspace> workspace = DefaultWorkspace();

  // Each owner is used through dao::DaoObject, so one loop calls get_Properties on every kind of
  // object. `present` is a property name that object must have.
  struct Case {
    const char* object;
    dao::DaoObject* owner;
    const char* present;  // a property it has
  };
  const Case cases[] = {
      {"DBEngine", engine_.get(), "Version"},
      {"Workspace", workspace.get(), "Name"},
      {"Database", db_.get(), "Name"},
      {"TableDef", tdf.get(), "Name"},
      {"TableDef field", defField.get(), "Name"},
      {"Index", index.get(), "Name"},
      {"Recordset", rs.get(), "Name"},
      {"Recordset field", rsField.get(), "Name"},
  };
  // For each object: a present name is found. A missing name gives errPropertyNotFound with the
  // out left null, records that number, and puts both "Property not found" and the name in the
  // description. The last position is found, and one past either end gives errItemNotFound.
  for (const Case& c : cases) {
    ComPtr<dao::Properties> properties;
    ASSERT_EQ(c.owner->get_Properties(properties.Out()), S_OK) << c.object;
    ComPtr<dao::Property> property;
    EXPECT_EQ(properties->get_Item(OwnedVariant::Text(c.present).get(), property.Out()), S_OK) << c.object;
    // The out is emptied before the failing call, so the check that follows sees only what that
    // call left.
    property.Reset();
    EXPECT_EQ(Dao(properties->get_Item(OwnedVariant::Text("NoSuch").get(), property.Out())), dao::errPropertyNotFound)
        << c.object;
    EXPECT_FALSE(property) << c.object;
    EXPECT_EQ(LastErrorNumber(), static_cast<long>(dao::errPropertyNotFound)) << c.object;
    EXPECT_NE(LastErrorDescription().find("Property not found"), std::string::npos) << LastErrorDescription();
    EXPECT_NE(LastErrorDescription().find("NoSuch"), std::string::npos) << LastErrorDescription();

    SHORT count = 0;
    ASSERT_EQ(properties->get_Count(&count), S_OK) << c.object;
    // The last position is count - 1, which needs at least one property. This stops the loop
    // before it asks for a negative position as the "last" one.
    ASSERT_GT(count, 0) << c.object;
    EXPECT_EQ(properties->get_Item(OwnedVariant::I2(static_cast<SHORT>(count - 1)).get(), property.Out()), S_OK)
        << c.object;
    property.Reset();
    // `count` is one past the last position, and -1 is one before the first.
    for (const SHORT position : {count, static_cast<SHORT>(-1)}) {
      EXPECT_EQ(Dao(properties->get_Item(OwnedVariant::I2(position).get(), property.Out())), dao::errItemNotFound)
          << c.object << " " << position;
    }
  }
  // The recordset is closed before the fixture's TearDown releases the database.
  ASSERT_EQ(rs->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
