// Replication: a design master made by its Replicable property, replicas
// made from it (full, read-only, partial), and Synchronize between them:
// changes of every side converge, conflicts resolve alike everywhere and
// leave the losing version on the loser's side, deletes and cascades
// travel, and an exchange killed midway leaves both files sound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/tests/ChildWriter.h"
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Tags customers 'C' and orders 'O' and sorts by tag then key. Orders show "CustID:Note", so the
// sqlite3 tool prints lines such as "O|1|1:a1", and whole files compare as single strings.
constexpr const char* kDump =
    "SELECT 'C', ID, Name FROM Customers UNION ALL SELECT 'O', OrderID, CustID || ':' || Note FROM Orders "
    "ORDER BY 1, 2;";

// Every database a test opens is kept in open_, so TearDown can close them all before the base
// teardown.
class ReplicationTest : public EngineTest {
 protected:
  void TearDown() override {
    for (auto& db : open_)
      if (db) db->Close();
    open_.clear();
    EngineTest::TearDown();
  }
  // Takes ownership and returns a raw pointer to the database object itself. The pointer stays
  // usable until TearDown, even though the vector may move its elements when it grows.
  dao::Database* Keep(ComPtr<dao::Database> db) {
    open_.push_back(std::move(db));
    return open_.back().get();
  }
  void Run(dao::Database* db, const std::string& sql) {
    ASSERT_EQ(db->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  }
  // A user-defined property appended to properties: the answer of Append.
  HRESULT AppendProperty(dao::Database* db, dao::Properties* properties, const std::string& name, SHORT type,
                         const OwnedVariant& value) {
    ComPtr<dao::Property> property;
    // The property is made on the database but belongs to whichever Properties collection it is
    // appended to.
    EXPECT_EQ(db->CreateProperty(OwnedVariant::Text(name).get(), OwnedVariant::I2(type).get(), value.get(),
                                 omitted_.get(), property.Out()),
              S_OK);
    return properties->Append(property.get());
  }
  void MakeReplicable(dao::Database* db) {
    ComPtr<dao::Properties> properties;
    ASSERT_EQ(db->get_Properties(properties.Out()), S_OK);
    // Appending a text property named Replicable with "T" turns the file into a design master,
    // which then reports a replica ID.
    ASSERT_EQ(AppendProperty(db, properties.get(), "Replicable", dao::dbText, OwnedVariant::Text("T")), S_OK)
        << LastErrorDescription();
  }
  // The ID, or "<error n>".
  std::string ReplicaId(dao::Database* db) {
    OwnedBstr id;
    const HRESULT hr = db->get_ReplicaID(id.Out());
    // A failing HRESULT becomes text, so one string comparison checks the error number; a plain
    // file gives "<error 3251>".
    return FAILED(hr) ? "<error " + std::to_string(Dao(hr)) + ">" : id.Text();
  }
  std::string MasterId(dao::Database* db) {
    OwnedBstr id;
    const HRESULT hr = db->get_DesignMasterID(id.Out());
    return FAILED(hr) ? "<error " + std::to_string(Dao(hr)) + ">" : id.Text();
  }
  HRESULT MakeReplica(dao::Database* db, const std::string& name, long options = 0) {
    // The replica goes at PathOf(name) with the description "replica <name>". Options 0 asks for a
    // full replica, otherwise the partial or read-only flags.
    return db->MakeReplica(OwnedBstr(PathOf(name)).get(), OwnedBstr("replica " + name).get(),
                           OwnedVariant::I4(static_cast<std::int32_t>(options)).get());
  }
  // By default changes move both ways between this file and the named one.
  HRESULT Synchronize(dao::Database* db, const std::string& name, long exchange = dao::dbRepImportExportChanges) {
    return db->Synchronize(OwnedBstr(PathOf(name)).get(), OwnedVariant::I4(static_cast<std::int32_t>(exchange)).get());
  }
  // The design master: customers and their orders, related with cascading
  // deletes, made replicable.
  dao::Database* Master(const std::string& name = "A.mdb") {
    // Tables, relation and rows are built before the file is made replicable, and replicas made
    // later start from this content.
    dao::Database* db = Keep(CreateDatabase(name));
    for (const char* sql :
         {"CREATE TABLE Customers (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(20))",
          "CREATE TABLE Orders (OrderID LONG CONSTRAINT PK PRIMARY KEY, CustID LONG, Note TEXT(20), "
          "CONSTRAINT CustomersOrders FOREIGN KEY (CustID) REFERENCES Customers (ID) ON DELETE CASCADE)",
          "INSERT INTO Customers VALUES (1, 'Ann')", "INSERT INTO Customers VALUES (2, 'Bob')",
          "INSERT INTO Orders VALUES (1, 1, 'a1')", "INSERT INTO Orders VALUES (2, 2, 'b1')"})
      Run(db, sql);
    MakeReplicable(db);
    return db;
  }
  std::string Dump(const std::string& name) { return Sqlite3(PathOf(name), kDump); }

 private:
  std::vector<ComPtr<dao::Database>> open_;
};

TEST_F(ReplicationTest, ReplicableMakesDesignMasterAndReplicaCopiesIt) {
  // A file never made replicable refuses every replication call with the same error.
  dao::Database* plain = Keep(CreateDatabase("Plain.mdb"));
  EXPECT_EQ(ReplicaId(plain), "<error 3251>");
  EXPECT_EQ(MasterId(plain), "<error 3251>");
  EXPECT_EQ(Dao(MakeReplica(plain, "P2.mdb")), 3251u);
  EXPECT_EQ(Dao(Synchronize(plain, "P2.mdb")), 3251u);

  dao::Database* master = Master();
  const std::string id = ReplicaId(master);
  // The replica ID is a braced 38-character string, as a GUID is written in braces.
  ASSERT_EQ(id.size(), 38u) << id;
  EXPECT_EQ(id.front(), '{');
  EXPECT_EQ(id.back(), '}');
  // The design master's own replica ID is also its design master ID.
  EXPECT_EQ(MasterId(master), id);
  ASSERT_EQ(MakeReplica(master, "B.mdb"), S_OK) << LastErrorDescription();
  // The name of an existing file is refused, and so is work inside a
  // transaction.
  EXPECT_EQ(Dao(MakeReplica(master, "B.mdb")), 3204u);
  ASSERT_EQ(master->BeginTrans(), S_OK);
  EXPECT_EQ(Dao(MakeReplica(master, "B2.mdb")), 3246u);
  EXPECT_EQ(Dao(Synchronize(master, "B.mdb")), 3246u);
  ASSERT_EQ(master->Rollback(), S_OK);

  // A replica reports the master's design master ID but has a replica ID of its own.
  dao::Database* replica = Keep(OpenDatabase("B.mdb"));
  EXPECT_EQ(MasterId(replica), id);
  EXPECT_NE(ReplicaId(replica), id);
  EXPECT_EQ(ReplicaId(replica).size(), 38u);
  EXPECT_EQ(Dump("B.mdb"), Dump("A.mdb"));
  EXPECT_EQ(Dump("B.mdb"), "C|1|Ann\nC|2|Bob\nO|1|1:a1\nO|2|2:b1\n");
  // The replica is an ordinary file for the sqlite3 tool, which it tracks too.
  EXPECT_EQ(Sqlite3(PathOf("B.mdb"), "INSERT INTO Customers VALUES (7, 'Tool'); PRAGMA integrity_check;"), "ok\n");
  ASSERT_EQ(Synchronize(replica, "A.mdb"), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("A.mdb"), "C|1|Ann\nC|2|Bob\nC|7|Tool\nO|1|1:a1\nO|2|2:b1\n");
}

TEST_F(ReplicationTest, RingOfThreeConvergesWithConflictDeleteAndCascade) {
  dao::Database* a = Master();
  ASSERT_EQ(MakeReplica(a, "B.mdb"), S_OK) << LastErrorDescription();
  ASSERT_EQ(MakeReplica(a, "C.mdb"), S_OK) << LastErrorDescription();
  dao::Database* b = Keep(OpenDatabase("B.mdb"));
  dao::Database* c = Keep(OpenDatabase("C.mdb"));
  // A and B both change customer 1: the design master's priority wins.
  Run(a, "UPDATE Customers SET Name = 'Ann-A' WHERE ID = 1");
  Run(a, "INSERT INTO Customers VALUES (3, 'Cat')");
  Run(a, "DELETE FROM Orders WHERE OrderID = 1");
  Run(b, "UPDATE Customers SET Name = 'Ann-B' WHERE ID = 1");
  Run(b, "INSERT INTO Orders VALUES (10, 2, 'b2')");
  // C deletes Bob: his orders go with him everywhere, B's new one too.
  Run(c, "DELETE FROM Customers WHERE ID = 2");
  Run(c, "INSERT INTO Customers VALUES (4, 'Dan')");
  Run(c, "INSERT INTO Orders VALUES (20, 4, 'd1')");
  // Each round runs once around the ring A→B→C→A. The second round passes on what files took in
  // late in the first, so all three end alike.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Synchronize(a, "B.mdb"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Synchronize(b, "C.mdb"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Synchronize(c, "A.mdb"), S_OK) << LastErrorDescription();
  }
  // Ann-A beats Ann-B because A's changes win. Deleting Bob on C removes his order 2 and B's new
  // order 10 everywhere, and A's delete of order 1 travels too.
  const std::string expected = "C|1|Ann-A\nC|3|Cat\nC|4|Dan\nO|20|4:d1\n";
  EXPECT_EQ(Dump("A.mdb"), expected);
  EXPECT_EQ(Dump("B.mdb"), expected);
  EXPECT_EQ(Dump("C.mdb"), expected);
  // The losing version stays on the loser's side, readable with a recordset.
  ComPtr<dao::Recordset> conflicts;
  // B lost the conflict, so its version of Ann sits in Customers_Conflict, readable through the
  // engine.
  ASSERT_EQ(b->OpenRecordset(OwnedBstr("Customers_Conflict").get(), omitted_.get(), omitted_.get(),
                             conflicts.Out()),
            S_OK)
      << LastErrorDescription();
  ASSERT_FALSE(Eof(conflicts.get()));
  EXPECT_EQ(Collect(conflicts.get(), "Name"), "Ann-B");
  EXPECT_EQ(Collect(conflicts.get(), "ID"), "1");
  conflicts->Close();
  // A won, so it holds no conflict table.
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), "SELECT count(*) FROM sqlite_master WHERE name LIKE '%_Conflict';"), "0\n");
  // Nothing is left to move.
  ASSERT_EQ(Synchronize(a, "C.mdb"), S_OK);
  EXPECT_EQ(Dump("A.mdb"), expected);
  EXPECT_EQ(Dump("C.mdb"), expected);
}

// A ring with a partial replica: the full ones converge on every row, the
// partial one on the rows its filter selects, with the conflict's loser in
// the partial replica's conflict table.
TEST_F(ReplicationTest, RingWithAPartialReplicaConverges) {
  dao::Database* a = Master();
  ASSERT_EQ(MakeReplica(a, "B.mdb"), S_OK) << LastErrorDescription();
  ASSERT_EQ(MakeReplica(a, "P.mdb", dao::dbRepMakePartial), S_OK) << LastErrorDescription();
  dao::Database* b = Keep(OpenDatabase("B.mdb"));
  dao::Database* p = Keep(OpenDatabase("P.mdb"));
  // The filter keeps customer 1 in P. The PartialReplica property on CustomersOrders makes Orders
  // follow that filter through the relation.
  ComPtr<dao::TableDef> customers = TableDefOf(p, "Customers");
  ASSERT_EQ(customers->put_ReplicaFilter(OwnedVariant::Text("ID = 1").get()), S_OK) << LastErrorDescription();
  ComPtr<dao::Relations> relations;
  ASSERT_EQ(p->get_Relations(relations.Out()), S_OK);
  ComPtr<dao::Relation> relation;
  ASSERT_EQ(relations->get_Item(OwnedVariant::Text("CustomersOrders").get(), relation.Out()), S_OK);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(relation->get_Properties(properties.Out()), S_OK);
  ASSERT_EQ(AppendProperty(p, properties.get(), "PartialReplica", dao::dbBoolean, OwnedVariant::Bool(true)), S_OK)
      << LastErrorDescription();
  // PopulatePartial fills P from A with only the selected rows: Ann and her order 1.
  ASSERT_EQ(p->PopulatePartial(OwnedBstr(PathOf("A.mdb")).get()), S_OK) << LastErrorDescription();
  ASSERT_EQ(Dump("P.mdb"), "C|1|Ann\nO|1|1:a1\n");

  Run(a, "UPDATE Customers SET Name = 'Ann-A' WHERE ID = 1");  // against P's change: the master wins
  Run(a, "DELETE FROM Orders WHERE OrderID = 1");              // a delete that P holds
  Run(b, "DELETE FROM Customers WHERE ID = 2");                // its order goes by cascade
  Run(b, "INSERT INTO Customers VALUES (3, 'Cat')");           // outside P's filter
  Run(b, "INSERT INTO Orders VALUES (31, 3, 'c1')");
  Run(p, "UPDATE Customers SET Name = 'Ann-P' WHERE ID = 1");
  Run(p, "INSERT INTO Orders VALUES (30, 1, 'p1')");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Synchronize(a, "B.mdb"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Synchronize(b, "P.mdb"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Synchronize(p, "A.mdb"), S_OK) << LastErrorDescription();
  }
  // Order 1 is deleted on A, P's order 30 arrives, and Bob's removal takes his order 2 by cascade.
  // Cat and c1 are added, and Ann-A wins.
  const std::string full = "C|1|Ann-A\nC|3|Cat\nO|30|1:p1\nO|31|3:c1\n";
  EXPECT_EQ(Dump("A.mdb"), full);
  EXPECT_EQ(Dump("B.mdb"), full);
  // P receives only customer 1's rows; Cat and c1 stay outside its filter.
  EXPECT_EQ(Dump("P.mdb"), "C|1|Ann-A\nO|30|1:p1\n");
  // P's losing edit is kept in P's own conflict table.
  EXPECT_EQ(Sqlite3(PathOf("P.mdb"), "SELECT ID, Name FROM Customers_Conflict;"), "1|Ann-P\n");
}

TEST_F(ReplicationTest, NewTablesTravelOnlyFromTheDesignMaster) {
  dao::Database* a = Master();
  ASSERT_EQ(MakeReplica(a, "B.mdb"), S_OK) << LastErrorDescription();
  dao::Database* b = Keep(OpenDatabase("B.mdb"));
  Run(a, "CREATE TABLE Products (Code LONG CONSTRAINT PK PRIMARY KEY, Title TEXT(20))");
  Run(a, "INSERT INTO Products VALUES (5, 'pen')");
  Run(b, "CREATE TABLE Notes (Code LONG, Body TEXT(20))");
  Run(b, "INSERT INTO Notes VALUES (1, 'mine')");
  ASSERT_EQ(Synchronize(b, "A.mdb"), S_OK) << LastErrorDescription();
  // Products, made on the design master, arrives in B. B's own table Notes never reaches A.
  EXPECT_EQ(Sqlite3(PathOf("B.mdb"), "SELECT Code, Title FROM Products;"), "5|pen\n");
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), "SELECT count(*) FROM sqlite_master WHERE name = 'Notes';"), "0\n");
  // The new table is a table of the engine's there, with its definition.
  ComPtr<dao::TableDef> products = TableDefOf(b, "Products");
  ASSERT_TRUE(products);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(products->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
}

TEST_F(ReplicationTest, CountersOfReplicatedTablesNeverMeet) {
  dao::Database* a = Keep(CreateDatabase("A.mdb"));
  MakeReplicable(a);
  // A table made in a replicable file is tracked at once.
  DefineTable1(a);
  ASSERT_EQ(MakeReplica(a, "B.mdb"), S_OK) << LastErrorDescription();
  dao::Database* b = Keep(OpenDatabase("B.mdb"));
  // Each side inserts 1 row by SQL and 50 by recordset, 51 per side.
  for (dao::Database* db : {a, b}) {
    // SQL's rows get random counters too (the first of an empty table
    // would be 1 else).
    const std::string side = db == a ? "a" : "b";
    Run(db, "INSERT INTO Table1 (TextField) VALUES ('" + side + "sql')");
    ComPtr<dao::Recordset> rs = OpenTable(db, "Table1");
    for (int i = 0; i < 50; ++i) AddRow(rs.get(), side + std::to_string(i));
    // The row just added is the one LastModified names.
    SAFEARRAY* mark = nullptr;
    ASSERT_EQ(rs->get_LastModified(&mark), S_OK);
    EXPECT_EQ(rs->put_Bookmark(&mark), S_OK);
    SafeArrayDestroy(mark);
    EXPECT_EQ(Collect(rs.get(), "TextField"), side + "49");
    rs->Close();
  }
  // LIKE 'a1*' uses * as the wildcard and matches a1 and a10 to a19, so 11 copies ending in '+'
  // are added on A.
  Run(a, "INSERT INTO Table1 (TextField) SELECT TextField & '+' FROM Table1 WHERE TextField LIKE 'a1*'");
  ASSERT_EQ(Synchronize(a, "B.mdb"), S_OK) << LastErrorDescription();
  // Random Longs: hardly one among the first thousand a counter would give.
  const char* rows = "SELECT count(*), count(DISTINCT IntField), sum(IntField BETWEEN 1 AND 1000) FROM Table1;";
  // The totals are 51 + 51 + 11 = 113 rows. Every IntField is distinct, and none falls in 1 to
  // 1000.
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), rows), "113|113|0\n");
  const char* dump = "SELECT IntField, TextField FROM Table1 ORDER BY 1;";
  // After the sync both files hold the same IntField and TextField pairs.
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), dump), Sqlite3(PathOf("B.mdb"), dump));
}

TEST_F(ReplicationTest, ReadOnlyReplicaRefusesWritesButTakesChanges) {
  dao::Database* a = Master();
  ASSERT_EQ(MakeReplica(a, "R.mdb", dao::dbRepMakeReadOnly), S_OK) << LastErrorDescription();
  dao::Database* r = Keep(OpenDatabase("R.mdb"));
  // A read-only replica refuses engine writes, and the sqlite3 tool's write to it reports the same
  // error number.
  EXPECT_EQ(Dao(r->Execute(OwnedBstr("INSERT INTO Customers VALUES (9, 'No')").get(), omitted_.get())), 3027u);
  EXPECT_NE(Sqlite3(PathOf("R.mdb"), "DELETE FROM Orders;").find("3027"), std::string::npos);
  Run(a, "UPDATE Customers SET Name = 'Ann-A' WHERE ID = 1");
  // Synchronize still brings the master's change into the read-only replica.
  ASSERT_EQ(Synchronize(r, "A.mdb"), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("R.mdb"), Dump("A.mdb"));
  EXPECT_EQ(Dump("R.mdb"), "C|1|Ann-A\nC|2|Bob\nO|1|1:a1\nO|2|2:b1\n");
}

TEST_F(ReplicationTest, PartialReplicaHoldsTheRowsItsFiltersSelect) {
  dao::Database* a = Master();
  ASSERT_EQ(MakeReplica(a, "P.mdb", dao::dbRepMakePartial), S_OK) << LastErrorDescription();
  dao::Database* p = Keep(OpenDatabase("P.mdb"));
  // A partial replica starts with no rows until filters are set and it is populated.
  EXPECT_EQ(Dump("P.mdb"), "");
  // Sets the Customers filter on P and reads it back, checking the filter text is stored exactly
  // as given.
  const auto setFilter = [&](const std::string& filter) {
    ComPtr<dao::TableDef> customers = TableDefOf(p, "Customers");
    ASSERT_EQ(customers->put_ReplicaFilter(OwnedVariant::Text(filter).get()), S_OK) << LastErrorDescription();
    OwnedVariant back;
    ASSERT_EQ(customers->get_ReplicaFilter(back.Out()), S_OK);
    EXPECT_EQ(AsText(back.get()), filter);
  };
  setFilter("ID = 1");
  ComPtr<dao::Relations> relations;
  ASSERT_EQ(p->get_Relations(relations.Out()), S_OK);
  ComPtr<dao::Relation> relation;
  ASSERT_EQ(relations->get_Item(OwnedVariant::Text("CustomersOrders").get(), relation.Out()), S_OK);
  ComPtr<dao::Properties> relationProperties;
  ASSERT_EQ(relation->get_Properties(relationProperties.Out()), S_OK);
  ASSERT_EQ(AppendProperty(p, relationProperties.get(), "PartialReplica", dao::dbBoolean, OwnedVariant::Bool(true)),
            S_OK)
      << LastErrorDescription();
  ASSERT_EQ(p->PopulatePartial(OwnedBstr(PathOf("A.mdb")).get()), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("P.mdb"), "C|1|Ann\nO|1|1:a1\n");
  // Later changes: only the selected rows come; the partial replica's go.
  Run(a, "INSERT INTO Orders VALUES (3, 1, 'a2')");
  Run(a, "INSERT INTO Orders VALUES (4, 2, 'b2')");
  Run(p, "UPDATE Customers SET Name = 'Ann-P' WHERE ID = 1");
  // P's edit of Ann goes to A. Only order 3 (Ann's) comes back to P; order 4 (Bob's) stays outside
  // the filter.
  ASSERT_EQ(Synchronize(p, "A.mdb"), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("P.mdb"), "C|1|Ann-P\nO|1|1:a1\nO|3|1:a2\n");
  EXPECT_EQ(Dump("A.mdb"), "C|1|Ann-P\nC|2|Bob\nO|1|1:a1\nO|2|2:b1\nO|3|1:a2\nO|4|2:b2\n");
  // Other filters: the rows that leave stay everywhere else.
  setFilter("ID = 2");
  ASSERT_EQ(p->PopulatePartial(OwnedBstr(PathOf("A.mdb")).get()), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("P.mdb"), "C|2|Bob\nO|2|2:b1\nO|4|2:b2\n");
  // Rows leaving P are not deleted elsewhere, so A is unchanged by the sync.
  ASSERT_EQ(Synchronize(p, "A.mdb"), S_OK) << LastErrorDescription();
  EXPECT_EQ(Dump("A.mdb"), "C|1|Ann-P\nC|2|Bob\nO|1|1:a1\nO|2|2:b1\nO|3|1:a2\nO|4|2:b2\n");
}

// A Synchronize killed at a random moment leaves each file either as it was
// or with the exchange's changes, sound; the next one completes it.
TEST_F(ReplicationTest, AnExchangeKilledMidwayLeavesBothFilesSound) {
  // Many rows make the exchange long enough for a kill within 400 ms to land midway.
  constexpr int kRows = 20000;
  dao::Database* a = Keep(CreateDatabase("A.mdb"));
  Run(a, "CREATE TABLE Big (ID LONG CONSTRAINT PK PRIMARY KEY, V TEXT(10))");
  // A is closed so the sqlite3 tool bulk-inserts 1 to 20000 with V 'v' as the only writer; success
  // prints nothing.
  a->Close();
  ASSERT_EQ(Sqlite3(PathOf("A.mdb"), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                         std::to_string(kRows) + ") INSERT INTO Big SELECT i, 'v' FROM n;"),
            "");
  a = Keep(OpenDatabase("A.mdb"));
  MakeReplicable(a);
  ASSERT_EQ(MakeReplica(a, "B.mdb"), S_OK) << LastErrorDescription();
  dao::Database* b = Keep(OpenDatabase("B.mdb"));
  // A's update touches every row while B adds one row of its own, so the exchange has work in both
  // directions.
  Run(a, "UPDATE Big SET V = 'a'");
  Run(b, "INSERT INTO Big VALUES (-1, 'b')");
  const std::string n = std::to_string(kRows);
  const std::string m = std::to_string(kRows + 1);
  const std::string state = "SELECT count(*), sum(V = 'a'), sum(ID = -1) FROM Big; PRAGMA integrity_check;";
  // A completed exchange leaves both files with 20001 rows, 20000 of them 'a', plus row -1, and
  // passing the integrity check.
  const std::string done = m + "|" + n + "|1\nok\n";
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int delay = std::uniform_int_distribution<int>(0, 400)(random);
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    // The child process runs the sync from A to B and reports "ready" before it starts. It is
    // killed after a random delay of 0 to 400 ms.
    ChildWriter child(PathOf("A.mdb"), "sync:" + PathOf("B.mdb"), 0);
    ASSERT_TRUE(child.WaitFor("ready", std::chrono::seconds(60))) << child.Failures();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    child.Kill();
    child.Wait();
    const std::string stateA = Sqlite3(PathOf("A.mdb"), state);
    const std::string stateB = Sqlite3(PathOf("B.mdb"), state);
    // An untouched A shows 20000 rows all 'a' and no -1. An untouched B shows 20001 rows, none
    // 'a', with -1. Anything else must equal done.
    EXPECT_TRUE(stateA == n + "|" + n + "|0\nok\n" || stateA == done) << stateA;
    EXPECT_TRUE(stateB == m + "|0|1\nok\n" || stateB == done) << stateB;
  }
  // A full Synchronize in this process finishes whatever a killed attempt left, and both files end
  // identical row by row.
  ASSERT_EQ(Synchronize(a, "B.mdb"), S_OK) << LastErrorDescription();
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), state), done);
  EXPECT_EQ(Sqlite3(PathOf("B.mdb"), state), done);
  const std::string rows = "SELECT ID, V FROM Big ORDER BY ID;";
  EXPECT_EQ(Sqlite3(PathOf("A.mdb"), rows), Sqlite3(PathOf("B.mdb"), rows));
}

}  // namespace
}  // namespace enginetest
