// Linked tables in an engine file: a table of the PostgreSQL server linked
// through CreateTableDef's connect text, read and written by the engine's
// recordsets and SQL, kept across close and reopen, and a password that
// reaches the driver and nothing else.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/odbc/OdbcConnection.h"
#include "engine/odbc/tests/ServerEnvironment.h"
#include "engine/tests/EngineFixture.h"
#include "platform/dao/DaoConstants.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

// Builds a SecretText from a fresh copy of the text, so callers can pass a const reference or a
// temporary.
engine::SecretText Secret(const std::string& text) { return engine::SecretText(std::string(text)); }

// Each test starts with a server table customers holding rows 1 Ann Oslo, 2 Bob Rome and 3 Cy
// Lima, plus a new, empty engine file in db_ that the tests link into.
class LinkedTableDefTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in SetUp ends the test before its body runs, so no test body runs without
    // a test server.
    ASSERT_NE(odbctest::TestServer(), nullptr);
    engine::odbc::OdbcConnection server(Secret(odbctest::ServerConnect()));
    // The table is dropped first because tests leave it changed: one adds a vip column, one drops
    // it, others edit rows. Recreating it gives every test the same three rows.
    server.Execute("DROP TABLE IF EXISTS customers");
    server.Execute("CREATE TABLE customers (id integer PRIMARY KEY, name varchar(40), city text)");
    server.Execute("INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bob', 'Rome'), (3, 'Cy', 'Lima')");
    // path_ is kept so Reopen and the scans of the file's bytes can find the same file again.
    path_ = PathOf("links.mdb");
    db_ = CreateDatabase(path_);
    ASSERT_TRUE(db_);
  }
  void TearDown() override {
    // Tests that close the database themselves reset db_ to empty, so TearDown closes only a
    // database that is still open.
    if (db_) db_->Close();
    // Releasing the database before the base TearDown lets it be torn down with nothing of this
    // test still held.
    db_ = ComPtr<dao::Database>();
    EngineTest::TearDown();
  }

  // Creates a table definition from name, attributes, source table and connect text, then appends
  // it to TableDefs. It returns CreateTableDef's failure, or else Append's result, so a test can
  // check a refused link by its DAO number. When made is given, the caller keeps the definition.
  HRESULT Link(const std::string& name, const std::string& source, const std::string& connect, long attributes = 0,
               ComPtr<dao::TableDef>* made = nullptr) {
    ComPtr<dao::TableDef> local;
    // The reference points at the caller's pointer when one is given and at the local one
    // otherwise, so both cases share the same code below.
    ComPtr<dao::TableDef>& tdf = made ? *made : local;
    HRESULT hr = db_->CreateTableDef(OwnedVariant::Text(name).get(), OwnedVariant::I4(attributes).get(),
                                     OwnedVariant::Text(source).get(), OwnedVariant::Text(connect).get(), tdf.Out());
    // A failed CreateTableDef leaves no definition to append, so its HRESULT is returned as it
    // stands.
    if (FAILED(hr)) return hr;
    ComPtr<dao::TableDefs> tables;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
    return tables->Append(tdf.get());
  }
  // Opens a recordset of the given type with options omitted. On failure it reports the source
  // text with the engine's last error and returns an empty pointer.
  ComPtr<dao::Recordset> Open(const std::string& source, short type) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(db_->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out()), S_OK)
        << source << ": " << LastErrorDescription();
    return rs;
  }
  std::string TableDefText(const std::string& name, HRESULT (dao::TableDef::*get)(BSTR*)) {
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), name);
    if (!tdf) return "<none>";
    OwnedBstr text;
    EXPECT_EQ((tdf.get()->*get)(text.Out()), S_OK);
    return text.Text();
  }
  // Returns 0 when the definition is missing, so every flag test on a missing link fails.
  long TableDefAttributes(const std::string& name) {
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), name);
    LONG attributes = 0;
    if (tdf) {
      EXPECT_EQ(tdf->get_Attributes(&attributes), S_OK);
    }
    return attributes;
  }
  // Closing and opening the same path makes the checks that follow see only what the file kept,
  // not state held in memory.
  void Reopen() {
    ASSERT_EQ(db_->Close(), S_OK);
    db_ = OpenDatabase(path_);
    ASSERT_TRUE(db_);
  }

  std::string path_;
  ComPtr<dao::Database> db_;
};

TEST_F(LinkedTableDefTest, ALinkedTableIsReadWrittenAndJoinedByTheEngine) {
  // Each field is given as name, DAO type and size; Orders is a local table of the engine file,
  // used for the join below.
  DefineTable(db_.get(), "Orders", {{"CustomerId", dao::dbLong, 0}, {"Item", dao::dbText, 30}});
  ASSERT_EQ(db_->Execute(OwnedBstr("INSERT INTO Orders VALUES (2, 'pen')").get(), omitted_.get()), S_OK);
  ASSERT_EQ(db_->Execute(OwnedBstr("INSERT INTO Orders VALUES (3, 'ink')").get(), omitted_.get()), S_OK);
  ComPtr<dao::TableDef> appended;
  // The connect text is the server's, with the "ODBC;" prefix that marks a link as ODBC.
  ASSERT_EQ(Link("Customers", "customers", "ODBC;" + odbctest::ServerConnect(), 0, &appended), S_OK)
      << LastErrorDescription();
  // The definition appended lists the source's columns.
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(appended->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  // Three columns: id, name and city of the server's customers table.
  EXPECT_EQ(count, 3);

  const std::string connect = TableDefText("Customers", &dao::TableDef::get_Connect);
  // The stored Connect keeps the driver, and the next check shows it keeps no PWD key, even though
  // the text passed in carried one.
  EXPECT_EQ(connect.rfind("ODBC;DRIVER={PostgreSQL Unicode};", 0), 0u) << connect;
  EXPECT_EQ(connect.find("PWD"), std::string::npos) << connect;
  EXPECT_EQ(TableDefText("Customers", &dao::TableDef::get_SourceTableName), "customers");
  // The link is flagged as an ODBC attachment in the definition's attributes.
  EXPECT_NE(TableDefAttributes("Customers") & dao::dbAttachedODBC, 0);

  // A dynaset walks, edits and adds rows of the server's table.
  ComPtr<dao::Recordset> rs = Open("Customers", dao::dbOpenDynaset);
  EXPECT_EQ(FieldRows(rs.get(), {"id", "name", "city"}), (Lines{"1|Ann|Oslo", "2|Bob|Rome", "3|Cy|Lima"}));
  // Edits the first row, Ann, setting her city to Bergen on the server.
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("city").get(), OwnedVariant::Text("Bergen").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  // The new row sets only id and name, so its city stays NULL on the server, shown as "Dee|null"
  // below.
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("id").get(), OwnedVariant::I4(4).get()), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("name").get(), OwnedVariant::Text("Dee").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  rs->Close();
  // The server is read through its own connection, so these rows are what reached the server, not
  // what the engine holds.
  EXPECT_EQ(odbctest::ServerRows("SELECT name, city FROM customers ORDER BY id"),
            (Lines{"Ann|Bergen", "Bob|Rome", "Cy|Lima", "Dee|null"}));

  // One query over the local and the linked table.
  rs = Open("SELECT o.Item, c.name FROM Orders AS o INNER JOIN Customers AS c ON o.CustomerId = c.id ORDER BY o.Item",
            dao::dbOpenSnapshot);
  // Orders has (2, pen) and (3, ink); joined to Customers they give Bob and Cy, and ordering by
  // Item puts ink before pen.
  EXPECT_EQ(FieldRows(rs.get(), {"Item", "name"}), (Lines{"ink|Cy", "pen|Bob"}));
  rs->Close();
  // The WHERE reads the local Orders table, ids 2 and 3, while the update writes the linked table.
  // dbFailOnError makes any failure come back as the HRESULT.
  ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE Customers SET city = 'Rio' WHERE id IN (SELECT CustomerId FROM Orders)").get(),
                         OwnedVariant::I4(dao::dbFailOnError).get()),
            S_OK)
      << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT name, city FROM customers WHERE city = 'Rio' ORDER BY id"), (Lines{"Bob|Rio", "Cy|Rio"}));

  // DAO opens no table-type recordset on a linked table.
  ComPtr<dao::Recordset> table;
  // The test expects DAO's 3219 for a table-type open on a link.
  EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("Customers").get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                                   omitted_.get(), table.Out())),
            3219u);

  // Deleting the definition takes the link away, not the server's table.
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
  // Only the definition goes; the server still has Ann with the city set earlier.
  ASSERT_EQ(tables->Delete(OwnedBstr("Customers").get()), S_OK) << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT name, city FROM customers WHERE id = 1"), Lines{"Ann|Bergen"});
  Reopen();
  ComPtr<dao::Recordset> gone;
  // After reopening, the file no longer knows the name, so opening it fails.
  EXPECT_NE(db_->OpenRecordset(OwnedBstr("Customers").get(), omitted_.get(), omitted_.get(), gone.Out()), S_OK);
}

TEST_F(LinkedTableDefTest, TheWorkspacesTransactionsAreTheServers) {
  ASSERT_EQ(Link("Customers", "customers", "ODBC;" + odbctest::ServerConnect()), S_OK) << LastErrorDescription();
  // The server's rows before any change, to compare with after the rollback.
  const Lines before = odbctest::ServerRows("SELECT name, city FROM customers ORDER BY id");
  // Changes the server three ways: a dynaset edit of id 1, an SQL update of id 2 and an SQL delete
  // of id 3. A fatal assertion inside the lambda returns from the lambda only, and the checks
  // after it still run.
  const auto change = [&](const std::string& city) {
    ComPtr<dao::Recordset> rs = Open("SELECT * FROM Customers WHERE id = 1", dao::dbOpenDynaset);
    ASSERT_EQ(rs->Edit(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("city").get(), OwnedVariant::Text(city).get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
    rs->Close();
    ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE Customers SET city = '" + city + "' WHERE id = 2").get(),
                           OwnedVariant::I4(dao::dbFailOnError).get()),
              S_OK)
        << LastErrorDescription();
    ASSERT_EQ(db_->Execute(OwnedBstr("DELETE FROM Customers WHERE id = 3").get(), omitted_.get()), S_OK);
  };
  // All three changes happen inside one workspace transaction, and rolling it back must leave the
  // server exactly as before.
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  change("Nowhere");
  ASSERT_EQ(db_->Rollback(), S_OK) << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT name, city FROM customers ORDER BY id"), before);

  ASSERT_EQ(db_->BeginTrans(), S_OK);
  // The second run commits: Ann and Bob end in Paris and Cy is gone.
  change("Paris");
  // A statement the server refuses undoes itself only.
  EXPECT_EQ(Dao(db_->Execute(OwnedBstr("INSERT INTO Customers (id, name) VALUES (1, 'Twin')").get(),
                             OwnedVariant::I4(dao::dbFailOnError).get())),
            3146u)
      << LastErrorDescription();
  // The refused insert is undone alone, so the commit still carries the other changes.
  ASSERT_EQ(db_->CommitTrans(), S_OK) << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT name, city FROM customers ORDER BY id"), (Lines{"Ann|Paris", "Bob|Paris"}));
}

// A commit the server refuses (a deferred constraint, checked only then)
// fails CommitTrans, and the transaction's rows are on neither side; two
// links to one server commit as one transaction.
TEST_F(LinkedTableDefTest, ACommitTheServerRefusesFailsCommitTransAndTwoLinksCommitTogether) {
  {
    // The connection lives only in this block and is gone before the links are made.
    engine::odbc::OdbcConnection server(Secret(odbctest::ServerConnect()));
    server.Execute("DROP TABLE IF EXISTS codes");
    // A deferred unique constraint lets two rows with the same code pass each INSERT and fails
    // only at COMMIT.
    server.Execute("CREATE TABLE codes (id integer PRIMARY KEY, code integer UNIQUE DEFERRABLE INITIALLY DEFERRED)");
  }
  // Both links share one connect text.
  const std::string connect = "ODBC;" + odbctest::ServerConnect();
  ASSERT_EQ(Link("Customers", "customers", connect), S_OK) << LastErrorDescription();
  ASSERT_EQ(Link("Codes", "codes", connect), S_OK) << LastErrorDescription();
  // Runs engine SQL with dbFailOnError and reports the statement with the engine's error when it
  // fails.
  const auto run = [&](const std::string& sql) {
    ASSERT_EQ(db_->Execute(OwnedBstr(sql).get(), OwnedVariant::I4(dao::dbFailOnError).get()), S_OK)
        << sql << ": " << LastErrorDescription();
  };
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  run("UPDATE Customers SET city = 'Paris' WHERE id = 1");
  run("INSERT INTO Codes (id, code) VALUES (1, 7)");
  // The second code 7 is accepted for now because the check is deferred.
  run("INSERT INTO Codes (id, code) VALUES (2, 7)");
  // The commit fails with 3146, and the test expects neither link's rows on the server.
  EXPECT_EQ(Dao(db_->CommitTrans()), 3146u) << LastErrorDescription();
  // The constant second column keeps the query two columns wide, like the other server queries in
  // these tests.
  EXPECT_EQ(odbctest::ServerRows("SELECT count(*), 0 FROM codes"), Lines{"0|0"});
  // Customers is still Oslo, so the update through the other link was undone with the codes: both
  // links were in one server transaction.
  EXPECT_EQ(odbctest::ServerRows("SELECT city, id FROM customers WHERE id = 1"), Lines{"Oslo|1"});

  // The workspace goes on: the next transaction commits both links' rows.
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  run("UPDATE Customers SET city = 'Paris' WHERE id = 1");
  run("INSERT INTO Codes (id, code) VALUES (1, 7)");
  // The same workspace commits after the failed commit, with both links' rows.
  ASSERT_EQ(db_->CommitTrans(), S_OK) << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT count(*), 0 FROM codes"), Lines{"1|0"});
  EXPECT_EQ(odbctest::ServerRows("SELECT city, id FROM customers WHERE id = 1"), Lines{"Paris|1"});
}

TEST_F(LinkedTableDefTest, EveryRecordsetTypeButTableTypeReadsALinkAndRefreshLinkSeesTheSourcesChanges) {
  ASSERT_EQ(Link("Customers", "customers", "ODBC;" + odbctest::ServerConnect()), S_OK) << LastErrorDescription();
  // Every type but table-type reads the same three rows.
  for (const short type : {dao::dbOpenDynaset, dao::dbOpenSnapshot, dao::dbOpenForwardOnly}) {
    // The trace names the recordset type on any failure in this pass of the loop.
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> rs = Open("Customers", type);
    EXPECT_EQ(FieldRows(rs.get(), {"id", "name"}), (Lines{"1|Ann", "2|Bob", "3|Cy"}));
    rs->Close();
  }
  ComPtr<dao::Recordset> rs = Open("Customers", dao::dbOpenDynaset);
  ASSERT_EQ(rs->FindFirst(OwnedBstr("name = 'Bob'").get()), S_OK) << LastErrorDescription();
  EXPECT_EQ(Collect(rs.get(), "city"), "Rome");
  // Deletes Bob, the row FindFirst moved to, from the server.
  ASSERT_EQ(rs->Delete(), S_OK) << LastErrorDescription();
  rs->Close();
  EXPECT_EQ(odbctest::ServerRows("SELECT id, name FROM customers ORDER BY id"), (Lines{"1|Ann", "3|Cy"}));

  // A column the source gained is seen after RefreshLink.
  engine::odbc::OdbcConnection(Secret(odbctest::ServerConnect())).Execute("ALTER TABLE customers ADD COLUMN vip integer");
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "Customers");
  ASSERT_TRUE(tdf);
  // Until RefreshLink the definition keeps the three columns it was linked with.
  ASSERT_EQ(tdf->RefreshLink(), S_OK) << LastErrorDescription();
  ComPtr<dao::Fields> fields;
  // The definition is fetched again by name to read its refreshed fields: now four, with vip.
  ASSERT_EQ(TableDefOf(db_.get(), "Customers")->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 4);
  rs = Open("SELECT id, vip FROM Customers WHERE id = 3", dao::dbOpenSnapshot);
  // Cy's vip was never set, so only the id shows.
  EXPECT_EQ(FieldRows(rs.get(), {"id", "vip"}), Lines{"3|"});
  rs->Close();

  // A table the source lost: DAO's 3146 with the server's words.
  engine::odbc::OdbcConnection(Secret(odbctest::ServerConnect())).Execute("DROP TABLE customers");
  ComPtr<dao::Recordset> broken;
  EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("Customers").get(), OwnedVariant::I2(dao::dbOpenSnapshot).get(),
                                   omitted_.get(), broken.Out())),
            3146u);
  // The first description is the server's own text and names the missing table.
  EXPECT_NE(ErrorDescriptions().front().find("customers"), std::string::npos) << ErrorDescriptions().front();
}

TEST_F(LinkedTableDefTest, ALinkSurvivesReopeningWithThePasswordOnlyWhenAskedToKeepIt) {
  const std::string password = odbctest::TestServer()->password;
  // Kept asks the file to keep the password; Plain is the same link without that flag.
  ASSERT_EQ(Link("Kept", "customers", "ODBC;" + odbctest::ServerConnect(), dao::dbAttachSavePWD), S_OK)
      << LastErrorDescription();
  ASSERT_EQ(Link("Plain", "customers", "ODBC;" + odbctest::ServerConnect()), S_OK) << LastErrorDescription();
  Reopen();
  // The flag is still set after reopening.
  EXPECT_NE(TableDefAttributes("Kept") & dao::dbAttachSavePWD, 0);
  // Kept reads after reopening, so the kept password was used to connect.
  ComPtr<dao::Recordset> rs = Open("SELECT name FROM Kept WHERE id = 2", dao::dbOpenSnapshot);
  EXPECT_EQ(FieldRows(rs.get(), {"name"}), Lines{"Bob"});
  rs->Close();
  // The kept password is sealed with the user's key: neither Connect nor
  // any byte of the file shows it.
  const std::string connect = TableDefText("Kept", &dao::TableDef::get_Connect);
  // Connect shows neither the password nor the marker text, even though Kept connects with a kept
  // password.
  EXPECT_EQ(connect.find(password), std::string::npos) << connect;
  EXPECT_EQ(connect.find("DAOSEALEDPWD"), std::string::npos) << connect;
  // Closing and releasing the database first lets the bytes of the file and its -wal companion be
  // read as written.
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = ComPtr<dao::Database>();
  for (const std::string& file : {path_, path_ + "-wal"})
    EXPECT_EQ(FileBytes(file).find(password), std::string::npos) << file;
  // Without that key (another user, another machine) the link asks again.
  ASSERT_TRUE(std::filesystem::remove(PathOf("data/tempix/secrets.key")));
  db_ = OpenDatabase(path_);
  ASSERT_TRUE(db_);
  ComPtr<dao::Recordset> unkeyed;
  // With the key gone, the sealed password can't be used, and the first open fails with 3151.
  EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("Kept").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(),
                                   omitted_.get(), unkeyed.Out())),
            3151u);

  // Without its password the link is listed and fails at its first read.
  EXPECT_EQ(TableDefText("Plain", &dao::TableDef::get_SourceTableName), "customers");
  ComPtr<dao::Recordset> plain;
  EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("Plain").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(),
                                   omitted_.get(), plain.Out())),
            3151u);
  // DAO's connection text starts with the driver's name.
  EXPECT_EQ(LastErrorDescription().rfind("ODBC--connection to 'PostgreSQL Unicode' failed.", 0), 0u)
      << LastErrorDescription();
}

TEST_F(LinkedTableDefTest, AWrongPasswordFailsAsDaoSaysAndIsKeptNowhere) {
  const std::string wrong = "Wrong-Secret-4711";
  const std::string right = odbctest::TestServer()->password;
  // The wrong password is refused when the link is made, with 3151.
  EXPECT_EQ(Dao(Link("Customers", "customers", "ODBC;" + odbctest::ServerConnect(wrong))), 3151u);
  // The driver's diagnostics first, then DAO's own error.
  Lines errors = ErrorDescriptions();
  // There must be at least two errors: first the driver's diagnostics, then DAO's own.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors.back(), "ODBC--connection to 'PostgreSQL Unicode' failed.");
  EXPECT_NE(errors.front().find("password authentication failed"), std::string::npos) << errors.front();
  // No description repeats the password that was sent.
  for (const std::string& description : errors) EXPECT_EQ(description.find(wrong), std::string::npos) << description;

  // A source table the server lacks fails with 3146, and the last error starts with DAO's
  // call-failed text.
  EXPECT_EQ(Dao(Link("Missing", "no_such_table", "ODBC;" + odbctest::ServerConnect())), 3146u);
  errors = ErrorDescriptions();
  EXPECT_EQ(errors.back().rfind("ODBC--call failed.", 0), 0u) << errors.back();

  // A link made with the right password keeps it nowhere in the file.
  ASSERT_EQ(Link("Customers", "customers", "ODBC;" + odbctest::ServerConnect()), S_OK) << LastErrorDescription();
  EXPECT_EQ(TableDefText("Customers", &dao::TableDef::get_Connect).find(right), std::string::npos);
  // Closing and releasing first lets both files be scanned for either password.
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = ComPtr<dao::Database>();
  for (const std::string& file : {path_, path_ + "-wal"}) {
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(bytes.find(right), std::string::npos) << file;
    EXPECT_EQ(bytes.find(wrong), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace enginetest
