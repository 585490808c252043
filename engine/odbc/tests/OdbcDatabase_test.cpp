// OpenDatabase of an ODBC connect text: the source's tables as TableDefs,
// the engine's SQL and recordsets over them, and pass-through SQL.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/odbc/OdbcConnection.h"
#include "engine/odbc/tests/ServerEnvironment.h"
#include "engine/tests/EngineFixture.h"
#include "platform/dao/DaoConstants.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

// ODBCINI points the driver manager at the test's own odbc.ini, where SetUp registers the data
// source "Dao Source" for the test server.
class OdbcDatabaseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const pgserver::Login* server = odbctest::TestServer();
    ASSERT_NE(server, nullptr);
    ::setenv("ODBCINI", PathOf("odbc.ini").c_str(), 1);
    // Drops parts on the server, so each test creates it afresh.
    engine::odbc::OdbcConnection(engine::SecretText(odbctest::ServerConnect())).Execute("DROP TABLE IF EXISTS parts");
    // The driver's attributes are key=value pairs separated by carriage returns: host, port and
    // database of the test server.
    const std::string attributes = "Servername=" + server->host + "\rPort=" + std::to_string(server->port) +
                                   "\rDatabase=" + server->database;
    // Registers "Dao Source" for the PostgreSQL Unicode driver; the failure text is shown when it
    // fails.
    ASSERT_EQ(engine_->RegisterDatabase(OwnedBstr("Dao Source").get(), OwnedBstr("PostgreSQL Unicode").get(),
                                        VARIANT_TRUE, OwnedBstr(attributes).get()),
              S_OK)
        << LastErrorDescription();
  }
  void TearDown() override {
    ::unsetenv("ODBCINI");
    EngineTest::TearDown();
  }
};

TEST_F(OdbcDatabaseTest, TheSourcesTablesAreTheDatabasesAndPassThroughReachesTheSource) {
  const std::string password = odbctest::TestServer()->password;
  ComPtr<dao::Workspace> workspace = DefaultWorkspace();
  ComPtr<dao::Database> db;
  // An empty name with an ODBC connect text opens the data source itself, not an engine file.
  ASSERT_EQ(workspace->OpenDatabase(OwnedBstr("").get(), OwnedVariant::Bool(false).get(), OwnedVariant::Bool(false).get(),
                                    OwnedVariant::Text("ODBC;DSN=Dao Source;UID=daotest;PWD=" + password).get(),
                                    db.Out()),
            S_OK)
      << LastErrorDescription();
  OwnedBstr text;
  ASSERT_EQ(db->get_Name(text.Out()), S_OK);
  EXPECT_EQ(text.Text(), "Dao Source");
  ASSERT_EQ(db->get_Connect(text.Out()), S_OK);
  // The database keeps its Connect with the DSN and UID but without PWD.
  EXPECT_EQ(text.Text(), "ODBC;DSN=Dao Source;UID=daotest");

  // dbSQLPassThrough sends the CREATE to the server as it is written.
  ASSERT_EQ(db->Execute(OwnedBstr("CREATE TABLE parts (id integer PRIMARY KEY, name varchar(20))").get(),
                        OwnedVariant::I4(dao::dbSQLPassThrough).get()),
            S_OK)
      << LastErrorDescription();
  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(db->OpenRecordset(OwnedBstr("parts").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(), omitted_.get(),
                              rs.Out()),
            S_OK)
      << LastErrorDescription();
  // Adds ids 1 to 3 with names part1 to part3 through the dynaset.
  for (int id = 1; id <= 3; ++id) {
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("id").get(), OwnedVariant::I4(id).get()), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("name").get(), OwnedVariant::Text("part" + std::to_string(id)).get()),
              S_OK);
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  }
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  Lines names;
  while (!Eof(rs.get())) {
    names.push_back(Collect(rs.get(), "name"));
    // The second name is collected before the edit, so names still shows part2 while the server
    // gets "second".
    if (names.size() == 2) {
      ASSERT_EQ(rs->Edit(), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("name").get(), OwnedVariant::Text("second").get()), S_OK);
      ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
    }
    ASSERT_EQ(rs->MoveNext(), S_OK);
  }
  EXPECT_EQ(names, (Lines{"part1", "part2", "part3"}));
  rs->Close();
  // The engine's & joins texts; ids 1 and 3 gain '!', and id 2 keeps "second".
  ASSERT_EQ(db->Execute(OwnedBstr("UPDATE parts SET name = name & '!' WHERE id <> 2").get(), omitted_.get()), S_OK)
      << LastErrorDescription();
  EXPECT_EQ(odbctest::ServerRows("SELECT id, name FROM parts ORDER BY id"), (Lines{"1|part1!", "2|second", "3|part3!"}));

  // A query definition for the source runs on it as it is; the file keeps
  // its Connect without the password.
  ComPtr<dao::QueryDef> query;
  ASSERT_EQ(db->CreateQueryDef(OwnedVariant::Text("AddNine").get(),
                               OwnedVariant::Text("INSERT INTO parts VALUES (9, 'nine')").get(),
                               query.Out()),
            S_OK)
      << LastErrorDescription();
  // Giving the query definition a Connect makes it run on the source as it is written.
  ASSERT_EQ(query->put_Connect(OwnedBstr("ODBC;DSN=Dao Source;UID=daotest;PWD=" + password).get()), S_OK);
  ASSERT_EQ(query->Execute(omitted_.get()), S_OK) << LastErrorDescription();
  ASSERT_EQ(query->get_Connect(text.Out()), S_OK);
  EXPECT_EQ(text.Text(), "ODBC;DSN=Dao Source;UID=daotest");
  EXPECT_EQ(odbctest::ServerRows("SELECT id, name FROM parts WHERE id = 9"), Lines{"9|nine"});

  // A failure of the source's is DAO's 3146, the driver's words listed first.
  EXPECT_EQ(Dao(db->Execute(OwnedBstr("CREATE TABLE parts (id integer)").get(),
                            OwnedVariant::I4(dao::dbSQLPassThrough).get())),
            3146u);
  const Lines errors = ErrorDescriptions();
  ASSERT_GE(errors.size(), 2u);
  // The first error is the driver's and holds the server's words; no error holds the password.
  EXPECT_NE(errors.front().find("already exists"), std::string::npos) << errors.front();
  for (const std::string& error : errors) EXPECT_EQ(error.find(password), std::string::npos) << error;

  // A call that outlasts QueryTimeout is cancelled: 3059.
  ASSERT_EQ(db->put_QueryTimeout(1), S_OK);
  EXPECT_EQ(Dao(db->Execute(OwnedBstr("SELECT pg_sleep(5)").get(), OwnedVariant::I4(dao::dbSQLPassThrough).get())),
            3059u)
      << LastErrorDescription();
  ASSERT_EQ(db->Close(), S_OK);
}

// Pass-through SQL that gives rows: a read-only snapshot of the server's
// result, from OpenRecordset with dbSQLPassThrough and from a query
// definition whose Connect names the source, in a file of the engine's too.
TEST_F(OdbcDatabaseTest, PassThroughRowsAreAReadOnlySnapshotOfTheServersResult) {
  const std::string connect = "ODBC;DSN=Dao Source;UID=daotest;PWD=" + odbctest::TestServer()->password;
  // Rows 1 and 3 have names and row 2 has none; row 1 alone has a timestamp.
  engine::odbc::OdbcConnection(engine::SecretText(odbctest::ServerConnect()))
      .Execute("CREATE TABLE parts (id integer PRIMARY KEY, name varchar(20), made timestamp);"
               "INSERT INTO parts VALUES (1, 'bolt', '2026-12-18 10:30:00'), (2, NULL, NULL), (3, 'nut', NULL)");
  // NULL shows as "<null>" and any other value as Collect's text.
  const auto cell = [&](dao::Recordset* rs, const char* field) {
    OwnedVariant value;
    EXPECT_EQ(rs->get_Collect(OwnedVariant::Text(field).get(), value.Out()), S_OK);
    return value.get().vt == VT_NULL ? std::string("<null>") : Collect(rs, field);
  };
  // Walks forward from the current row to EOF, one line per row, leaving the recordset at EOF.
  const auto rowsOf = [&](dao::Recordset* rs) {
    Lines rows;
    while (!Eof(rs)) {
      rows.push_back(cell(rs, "id") + "|" + cell(rs, "name") + "|" + cell(rs, "made"));
      EXPECT_EQ(rs->MoveNext(), S_OK);
    }
    return rows;
  };
  // PostgreSQL's own SQL: string_agg and ILIKE are no SQL of the engine's.
  const std::string sql = "SELECT id, name, made, (SELECT string_agg(name, ',') FROM parts) AS all_names "
                          "FROM parts WHERE name ILIKE 'B%' OR name IS NULL ORDER BY id";
  {
    ComPtr<dao::Database> db;
    ASSERT_EQ(DefaultWorkspace()->OpenDatabase(OwnedBstr("").get(), OwnedVariant::Bool(false).get(),
                                               OwnedVariant::Bool(false).get(), OwnedVariant::Text(connect).get(),
                                               db.Out()),
              S_OK)
        << LastErrorDescription();
    ComPtr<dao::Recordset> rs;
    ASSERT_EQ(db->OpenRecordset(OwnedBstr(sql).get(), OwnedVariant::I2(dao::dbOpenSnapshot).get(),
                                OwnedVariant::I4(dao::dbSQLPassThrough).get(), rs.Out()),
              S_OK)
        << LastErrorDescription();
    EXPECT_EQ(rowsOf(rs.get()), (Lines{"1|bolt|2026-12-18 10:30:00", "2|<null>|<null>"}));
    // rowsOf left the recordset at EOF, so reading a field there gives error 3021's text;
    // MoveFirst returns to row 1.
    EXPECT_EQ(Collect(rs.get(), "all_names"), "<error 3021>");
    ASSERT_EQ(rs->MoveFirst(), S_OK);
    EXPECT_EQ(Collect(rs.get(), "all_names"), "bolt,nut");
    ComPtr<dao::Fields> fields;
    ComPtr<dao::Field> made;
    SHORT type = 0;
    ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text("made").get(), made.Out()), S_OK);
    ASSERT_EQ(made->get_Type(&type), S_OK);
    // The server's timestamp column comes through as a DAO date field.
    EXPECT_EQ(type, dao::dbDate);
    VARIANT_BOOL updatable = VARIANT_TRUE;
    ASSERT_EQ(rs->get_Updatable(&updatable), S_OK);
    // The snapshot of a pass-through result is read-only, and AddNew on it fails.
    EXPECT_EQ(updatable, VARIANT_FALSE);
    EXPECT_NE(rs->AddNew(), S_OK);
    rs->Close();
    // A statement without rows is no recordset's: 3064.
    EXPECT_EQ(Dao(db->OpenRecordset(OwnedBstr("UPDATE parts SET name = name").get(), omitted_.get(),
                                    OwnedVariant::I4(dao::dbSQLPassThrough).get(), rs.Out())),
              3064u);
    ASSERT_EQ(db->Close(), S_OK);
  }
  // A query definition for the source, in an engine file of its own.
  ComPtr<dao::Database> db = CreateDatabase("local.mdb");
  ComPtr<dao::QueryDef> query;
  ASSERT_EQ(db->CreateQueryDef(OwnedVariant::Text("Bolts").get(), OwnedVariant::Text(sql).get(), query.Out()), S_OK)
      << LastErrorDescription();
  ASSERT_EQ(query->put_Connect(OwnedBstr(connect).get()), S_OK);
  ComPtr<dao::Recordset> rs;
  // A forward-only recordset reads the same two rows the snapshot read.
  ASSERT_EQ(query->OpenRecordset(OwnedVariant::I2(dao::dbOpenForwardOnly).get(), omitted_.get(), rs.Out()), S_OK)
      << LastErrorDescription();
  EXPECT_EQ(rowsOf(rs.get()), (Lines{"1|bolt|2026-12-18 10:30:00", "2|<null>|<null>"}));
  rs->Close();
  ASSERT_EQ(db->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
