// Relations: stored and read back, refused when they cannot hold, and
// enforced on every writer of the file (recordsets, SQL, the sqlite3 tool),
// with cascades.
#include <string>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class RelationsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Rel.mdb");
    for (const char* sql : {"CREATE TABLE Customers (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(20))",
                            "CREATE TABLE Orders (OrderID COUNTER CONSTRAINT PK PRIMARY KEY, CustID LONG, Note TEXT(20))",
                            "INSERT INTO Customers VALUES (1, 'Ann')", "INSERT INTO Customers VALUES (2, 'Bob')",
                            "INSERT INTO Orders (CustID, Note) VALUES (1, 'a1')",
                            "INSERT INTO Orders (CustID, Note) VALUES (1, 'a2')"})
      Run(sql);
  }
  // Closes the engine's handle before the base teardown runs. The null check is there because a
  // test may clear db_ so that only the sqlite3 tool writes the file.
  void TearDown() override {
    if (db_) db_->Close();
    db_ = ComPtr<dao::Database>();
    EngineTest::TearDown();
  }
  // ASSERT_EQ inside a void helper returns only from Run, not from the calling test. The message
  // carries the failing statement and the engine's last error description.
  void Run(const std::string& sql) {
    ASSERT_EQ(db_->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  }
  // Returns the DAO error number of the statement, so that refusals can be compared against error
  // codes such as 3201.
  unsigned Fails(const std::string& sql) { return Dao(db_->Execute(OwnedBstr(sql).get(), omitted_.get())); }
  // Customers -> Orders on ID = CustID, appended; the answer of Append.
  HRESULT Relate(const std::string& name, long attributes, const char* field = "ID", const char* foreign = "CustID",
                 const char* table = "Customers") {
    ComPtr<dao::Relation> relation;
    EXPECT_EQ(db_->CreateRelation(OwnedVariant::Text(name).get(), OwnedVariant::Text(table).get(),
                                  OwnedVariant::Text("Orders").get(), OwnedVariant::I4(attributes).get(),
                                  relation.Out()),
              S_OK);
    // A null field name skips field creation, which leaves the relation with no fields at all; the
    // NoFields case relies on this to have Append refused.
    if (field) {
      ComPtr<dao::Field> key;
      EXPECT_EQ(relation->CreateField(OwnedVariant::Text(field).get(), omitted_.get(), omitted_.get(), key.Out()), S_OK);
      // ForeignName must be set before anything is appended, because after Append the field
      // refuses changes (see the checks after the reopen).
      EXPECT_EQ(key->put_ForeignName(OwnedBstr(foreign).get()), S_OK);
      ComPtr<dao::Fields> fields;
      EXPECT_EQ(relation->get_Fields(fields.Out()), S_OK);
      // The field joins the relation's own Fields before the relation joins the database's
      // Relations. The EXPECTs above only record failures and do not stop the helper.
      EXPECT_EQ(fields->Append(key.get()), S_OK);
    }
    ComPtr<dao::Relations> relations;
    EXPECT_EQ(db_->get_Relations(relations.Out()), S_OK);
    // The raw HRESULT of Relations.Append is returned so callers can test either success or the
    // exact refusal.
    return relations->Append(relation.get());
  }
  // Every relation as "name:table>foreign(field=foreign...)/attributes".
  std::string RelationList() {
    ComPtr<dao::Relations> relations;
    EXPECT_EQ(db_->get_Relations(relations.Out()), S_OK);
    SHORT count = 0;
    EXPECT_EQ(relations->get_Count(&count), S_OK);
    std::string list;
    // Items are fetched by ordinal, so the string follows the collection's order, and the tests
    // compare it literally.
    for (SHORT i = 0; i < count; ++i) {
      ComPtr<dao::Relation> relation;
      EXPECT_EQ(relations->get_Item(OwnedVariant::I4(i).get(), relation.Out()), S_OK);
      OwnedBstr name, table, foreign;
      LONG attributes = 0;
      EXPECT_EQ(relation->get_Name(name.Out()), S_OK);
      EXPECT_EQ(relation->get_Table(table.Out()), S_OK);
      EXPECT_EQ(relation->get_ForeignTable(foreign.Out()), S_OK);
      EXPECT_EQ(relation->get_Attributes(&attributes), S_OK);
      list += name.Text() + ":" + table.Text() + ">" + foreign.Text() + "(";
      ComPtr<dao::Fields> fields;
      EXPECT_EQ(relation->get_Fields(fields.Out()), S_OK);
      SHORT fieldCount = 0;
      EXPECT_EQ(fields->get_Count(&fieldCount), S_OK);
      for (SHORT f = 0; f < fieldCount; ++f) {
        ComPtr<dao::Field> field;
        EXPECT_EQ(fields->get_Item(OwnedVariant::I4(f).get(), field.Out()), S_OK);
        OwnedBstr fieldName, foreignName;
        EXPECT_EQ(field->get_Name(fieldName.Out()), S_OK);
        EXPECT_EQ(field->get_ForeignName(foreignName.Out()), S_OK);
        // The comma goes only between fields, so a two-field relation reads "(A=X,B=Y)" with no
        // trailing comma.
        list += fieldName.Text() + "=" + foreignName.Text() + (f + 1 < fieldCount ? "," : "");
      }
      // Each entry ends with a space, so every full list ends in a trailing space, as the expected
      // strings show.
      list += ")/" + std::to_string(attributes) + " ";
    }
    return list;
  }
  // Reads Orders through the sqlite3 tool rather than the engine, one line per order in OrderID
  // order as "CustID:Note". ifnull turns a missing customer into an empty string, so an order with
  // a Null CustID reads ":none".
  std::string Notes() { return Sqlite3(PathOf("Rel.mdb"), "SELECT ifnull(CustID, '') || ':' || Note FROM Orders ORDER BY OrderID;"); }

  // Replaced by a fresh handle on each reopen, and cleared before another program writes the file.
  ComPtr<dao::Database> db_;
};

TEST_F(RelationsTest, AppendChecksTheRelationAndTheFileKeepsIt) {
  // Each case is a relation that Append must refuse, paired with the error number it must return.
  struct Case {
    const char* name;
    const char* field;
    const char* foreign;
    const char* table;
    unsigned error;
  } refused[] = {
      {"NoFields", nullptr, nullptr, "Customers", 3366},
      {"Types", "Name", "CustID", "Customers", 3368},
      {"NoTable", "ID", "CustID", "Nowhere", dao::errItemNotFound},
      {"NoField", "ID", "Missing", "Customers", dao::errItemNotFound},
      {"NotUnique", "Name", "Note", "Customers", 3373},
  };
  for (const Case& c : refused) {
    // Tags any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Dao(Relate(c.name, 0, c.field, c.foreign, c.table)), c.error);
  }
  // Rows that already break it.
  Run("INSERT INTO Orders (CustID, Note) VALUES (7, 'orphan')");
  // The order naming customer 7 already breaks the relation, so Append is refused. Once that row
  // is deleted, the same relation is accepted.
  EXPECT_EQ(Dao(Relate("Broken", 0)), 3379u);
  Run("DELETE FROM Orders WHERE CustID = 7");
  ASSERT_EQ(Relate("CustOrders", dao::dbRelationDeleteCascade), S_OK) << LastErrorDescription();
  // Relation names compare without regard to case, so "custorders" collides with "CustOrders".
  EXPECT_EQ(Dao(Relate("custorders", 0)), dao::errObjectExists);

  // Closing and reopening proves the relation was written to the file. Exactly one survives,
  // because every earlier Append was refused.
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = OpenDatabase("Rel.mdb");
  ComPtr<dao::Relations> relations;
  ASSERT_EQ(db_->get_Relations(relations.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(relations->get_Count(&count), S_OK);
  ASSERT_EQ(count, 1);
  ComPtr<dao::Relation> relation;
  ASSERT_EQ(relations->get_Item(OwnedVariant::I4(0).get(), relation.Out()), S_OK);
  OwnedBstr table, foreign, fieldName, foreignName;
  LONG attributes = 0;
  ASSERT_EQ(relation->get_Table(table.Out()), S_OK);
  ASSERT_EQ(relation->get_ForeignTable(foreign.Out()), S_OK);
  ASSERT_EQ(relation->get_Attributes(&attributes), S_OK);
  ComPtr<dao::Fields> fields;
  ComPtr<dao::Field> field;
  ASSERT_EQ(relation->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->get_Item(OwnedVariant::I4(0).get(), field.Out()), S_OK);
  ASSERT_EQ(field->get_Name(fieldName.Out()), S_OK);
  ASSERT_EQ(field->get_ForeignName(foreignName.Out()), S_OK);
  EXPECT_EQ(table.Text() + ">" + foreign.Text() + " " + fieldName.Text() + "=" + foreignName.Text(),
            "Customers>Orders ID=CustID");
  EXPECT_EQ(attributes, dao::dbRelationDeleteCascade);
  // After Append, both the relation's attributes and its fields' foreign names are read-only.
  EXPECT_EQ(Dao(relation->put_Attributes(0)), dao::errPropertyAfterAppend);
  EXPECT_EQ(Dao(field->put_ForeignName(OwnedBstr("Note").get())), dao::errPropertyAfterAppend);

  // A user-defined property of the relation, kept in the file.
  ComPtr<dao::Property> why;
  // CreateProperty yields a standalone property (name, dbText type, value), which becomes the
  // relation's only when appended to its Properties.
  ASSERT_EQ(db_->CreateProperty(OwnedVariant::Text("Why").get(), OwnedVariant::I2(dao::dbText).get(),
                                OwnedVariant::Text("billing").get(), omitted_.get(), why.Out()),
            S_OK);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(relation->get_Properties(properties.Out()), S_OK);
  ASSERT_EQ(properties->Append(why.get()), S_OK) << LastErrorDescription();
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = OpenDatabase("Rel.mdb");
  ASSERT_EQ(db_->get_Relations(relations.Out()), S_OK);
  // After the second reopen the relation and its property are found by name rather than by
  // position.
  ASSERT_EQ(relations->get_Item(OwnedVariant::Text("CustOrders").get(), relation.Out()), S_OK);
  ASSERT_EQ(relation->get_Properties(properties.Out()), S_OK);
  ComPtr<dao::Property> kept;
  ASSERT_EQ(properties->get_Item(OwnedVariant::Text("Why").get(), kept.Out()), S_OK);
  OwnedVariant value;
  ASSERT_EQ(kept->get_Value(value.Out()), S_OK);
  EXPECT_EQ(AsText(value.get()), "billing");

  // What a relation stands on cannot go; once it is deleted, it can.
  EXPECT_EQ(Fails("DROP TABLE Orders"), 3281u);
  EXPECT_EQ(Fails("DROP INDEX PK ON Customers"), 3281u);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
  EXPECT_EQ(Dao(tables->Delete(OwnedBstr("Customers").get())), 3281u);
  // With the relation gone, nothing checks Orders any more: an order for the absent customer 7
  // goes in, and the table can be dropped.
  ASSERT_EQ(relations->Delete(OwnedBstr("CustOrders").get()), S_OK);
  Run("INSERT INTO Orders (CustID, Note) VALUES (7, 'free')");
  Run("DROP TABLE Orders");
}

TEST_F(RelationsTest, IntegrityHoldsForRecordsetsSqlAndOtherPrograms) {
  // Attributes 0 means an enforced relation with no cascades, so every orphaning change is refused
  // rather than carried over.
  ASSERT_EQ(Relate("CustOrders", 0), S_OK) << LastErrorDescription();
  // SQL.
  EXPECT_EQ(Fails("INSERT INTO Orders (CustID, Note) VALUES (9, 'x')"), 3201u);
  EXPECT_EQ(Fails("UPDATE Orders SET CustID = 9"), 3201u);
  EXPECT_EQ(Fails("DELETE FROM Customers WHERE ID = 1"), 3200u);
  EXPECT_EQ(Fails("UPDATE Customers SET ID = 5 WHERE ID = 1"), 3200u);
  Run("INSERT INTO Orders (CustID, Note) VALUES (Null, 'none')");  // no parent named: allowed
  Run("DELETE FROM Customers WHERE ID = 2");                         // no children
  // Recordsets.
  auto orders = OpenTable(db_.get(), "Orders");
  ASSERT_EQ(orders->AddNew(), S_OK);
  ASSERT_EQ(orders->put_Collect(OwnedVariant::Text("CustID").get(), OwnedVariant::I4(9).get()), S_OK);
  EXPECT_EQ(Dao(orders->Update()), 3201u);
  ASSERT_EQ(orders->CancelUpdate(), S_OK);
  auto customers = OpenTable(db_.get(), "Customers");
  // Customer 2 is deleted by now, so the table recordset's current row is Ann, who still has
  // orders.
  EXPECT_EQ(Dao(customers->Delete()), 3200u);
  ASSERT_EQ(customers->Edit(), S_OK);
  ASSERT_EQ(customers->put_Collect(OwnedVariant::Text("ID").get(), OwnedVariant::I4(3).get()), S_OK);
  EXPECT_EQ(Dao(customers->Update()), 3200u);
  ASSERT_EQ(customers->CancelUpdate(), S_OK);
  ASSERT_EQ(orders->Close(), S_OK);
  ASSERT_EQ(customers->Close(), S_OK);
  // The engine's handle is closed and cleared so that the sqlite3 tool is the only writer, yet its
  // insert is still refused, and its output carries the same error number.
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = ComPtr<dao::Database>();
  // Another program writing the file.
  EXPECT_NE(Sqlite3(PathOf("Rel.mdb"), "INSERT INTO Orders (CustID, Note) VALUES (42, 'tool');").find("3201"),
            std::string::npos);
  // Only Ann's two orders and the Null one are stored; the rows for customers 9 and 42 never
  // reached the file.
  EXPECT_EQ(Notes(), "1:a1\n1:a2\n:none\n");
}

TEST_F(RelationsTest, CascadesCarryDeletesAndKeyChangesToTheChildren) {
  ASSERT_EQ(Relate("CustOrders", dao::dbRelationDeleteCascade | dao::dbRelationUpdateCascade), S_OK)
      << LastErrorDescription();
  Run("INSERT INTO Orders (CustID, Note) VALUES (2, 'b1')");
  // The update cascade rewrites Ann's orders from 1 to 10, while Bob's order b1 keeps CustID 2.
  Run("UPDATE Customers SET ID = 10 WHERE ID = 1");
  EXPECT_EQ(Notes(), "10:a1\n10:a2\n2:b1\n");
  auto customers = OpenTable(db_.get(), "Customers");  // ID 2 first: the primary key's order
  // Deleting Bob cascades to his order b1.
  ASSERT_EQ(customers->Delete(), S_OK);
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);  // committed for the other program
  EXPECT_EQ(Notes(), "10:a1\n10:a2\n");
  // Not enforced: kept, nothing checked.
  ASSERT_EQ(Relate("Loose", dao::dbRelationDontEnforce, "ID", "OrderID"), S_OK) << LastErrorDescription();
  Run("INSERT INTO Orders (CustID, Note) VALUES (10, 'c1')");
}

TEST_F(RelationsTest, SqlDefinitionsMakeAndDropRelations) {
  // Each case is a SQL definition that must fail, paired with the error number expected from
  // Execute.
  struct Case {
    const char* sql;
    unsigned error;
  } refused[] = {
      {"CREATE TABLE Bad (C LONG REFERENCES Nowhere)", 3371},
      {"CREATE TABLE Bad (C TEXT(20) REFERENCES Orders (Note))", 3373},  // not a unique key
      {"CREATE TABLE Bad (C LONG, D LONG, FOREIGN KEY (C, D) REFERENCES Customers)", 3368},
      {"CREATE TABLE Bad (C TEXT(5) REFERENCES Customers)", 3368},
      {"CREATE TABLE Bad (C LONG REFERENCES Customers ON DELETE SET NULL)", dao::errNotSupported},
      {"CREATE TABLE Bad (C LONG REFERENCES Customers ON INSERT CASCADE)", 3289},
      {"CREATE TABLE Bad (C LONG CONSTRAINT R REFERENCES Customers, D LONG CONSTRAINT R REFERENCES Customers)",
       dao::errObjectExists},
      {"ALTER TABLE Orders ADD CONSTRAINT R FOREIGN KEY (CustID) REFERENCES Customers ON DELETE CASCADE "
       "ON UPDATE CASCADE ON",
       3289},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Fails(c.sql), c.error) << LastErrorDescription();
  }
  // A refused CREATE TABLE leaves no table behind.
  EXPECT_EQ(Fails("SELECT * INTO Copy FROM Bad"), 3078u);

  // Field and table constraints; unnamed ones are named after the tables.
  Run("CREATE TABLE Lines (OrderID LONG REFERENCES Orders ON DELETE CASCADE, Cust LONG, Qty LONG, "
      "FOREIGN KEY (Cust) REFERENCES Customers (ID) ON UPDATE CASCADE ON DELETE NO ACTION)");
  // REFERENCES Orders without a column takes Orders' primary key OrderID. Each unnamed relation is
  // named referenced table then referencing table. Its attributes come from its clauses: ON DELETE
  // CASCADE gives 4096, and ON UPDATE CASCADE with NO ACTION gives 256.
  EXPECT_EQ(RelationList(), "OrdersLines:Orders>Lines(OrderID=OrderID)/4096 CustomersLines:Customers>Lines(ID=Cust)/256 ");
  Run("INSERT INTO Lines VALUES (1, 1, 5)");
  // No order 99 exists, so the line is refused.
  EXPECT_EQ(Fails("INSERT INTO Lines VALUES (99, 1, 5)"), 3201u);
  // The relation Customers→Lines was declared ON DELETE NO ACTION, so the line naming customer 1
  // blocks the delete.
  EXPECT_EQ(Fails("DELETE FROM Customers WHERE ID = 1"), 3200u);  // orders still name Ann
  // Customer 2 has no lines, so the key change is allowed even with the update cascade.
  Run("UPDATE Customers SET ID = 5 WHERE ID = 2");
  // Order 1 has the only line, and the delete cascade removes it; the sqlite3 count confirms the
  // removal in the file.
  Run("DELETE FROM Orders WHERE OrderID = 1");  // its lines go with it
  EXPECT_EQ(Sqlite3(PathOf("Rel.mdb"), "SELECT count(*) FROM Lines;"), "0\n");
  // A table whose rows name others of its own.
  Run("CREATE TABLE Staff (ID LONG PRIMARY KEY, Boss LONG CONSTRAINT [Reports To] REFERENCES Staff)");
  // A Null Boss names no one and is allowed; row 2 can then name row 1, while row 3's Boss 9 does
  // not exist.
  Run("INSERT INTO Staff VALUES (1, Null)");
  Run("INSERT INTO Staff VALUES (2, 1)");
  EXPECT_EQ(Fails("INSERT INTO Staff VALUES (3, 9)"), 3201u);

  // ALTER TABLE: existing rows must keep it; DROP CONSTRAINT takes it away
  // from either of its tables, and a second drop finds nothing.
  Run("INSERT INTO Orders (CustID, Note) VALUES (7, 'orphan')");
  // ALTER TABLE checks existing rows just as Append does, so the orphan must go before the
  // constraint can be added.
  EXPECT_EQ(Fails("ALTER TABLE Orders ADD CONSTRAINT Owner FOREIGN KEY (CustID) REFERENCES Customers"), 3379u);
  Run("DELETE FROM Orders WHERE CustID = 7");
  Run("ALTER TABLE Orders ADD CONSTRAINT Owner FOREIGN KEY (CustID) REFERENCES Customers");
  EXPECT_EQ(Fails("INSERT INTO Orders (CustID, Note) VALUES (7, 'orphan')"), 3201u);
  // Owner belongs to Orders and Customers, so Lines cannot find it, while its referenced table
  // Customers can drop it.
  EXPECT_EQ(Fails("ALTER TABLE Lines DROP CONSTRAINT Owner"), dao::errItemNotFound);
  Run("ALTER TABLE Customers DROP CONSTRAINT Owner");
  Run("ALTER TABLE Lines DROP CONSTRAINT OrdersLines");
  // Only the Customers→Lines relation and the Staff self-relation remain, in that order. With
  // Owner gone, the orphan insert that follows succeeds.
  EXPECT_EQ(RelationList(), "CustomersLines:Customers>Lines(ID=Cust)/256 Reports To:Staff>Staff(ID=Boss)/0 ");
  Run("INSERT INTO Orders (CustID, Note) VALUES (7, 'orphan')");
}

}  // namespace
}  // namespace enginetest
