// The dao_odbc module on an SQLite connection of the test's own: a table
// of the PostgreSQL server read, sought and written through SQLite, SQLite's
// transactions and savepoints as the server's, and the failures as DAO's.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/odbc/OdbcConnection.h"
#include "engine/odbc/OdbcTableModule.h"
#include "engine/odbc/tests/ServerEnvironment.h"
#include "engine/storage/Errors.h"

namespace odbctest {
namespace {

using engine::DaoException;
using engine::SecretText;
using namespace engine::odbc;

// Builds a SecretText from a fresh copy of the text, so callers can pass a const reference or a
// temporary.
SecretText Secret(const std::string& text) { return SecretText(std::string(text)); }

// The server's rows of a query, each as its columns' texts joined by '|'.
std::vector<std::string> ServerRows(const std::string& sql) {
  // Each call opens its own server connection, so it sees only what was committed, not SQLite's
  // open transaction.
  OdbcConnection connection(Secret(ServerConnect()));
  OdbcStatement statement(connection, sql);
  statement.Execute();
  // Two cells per row: only the first two columns of each query are read, so every query here
  // returns two columns, and NULL shows as "null".
  std::vector<Cell> row(2);
  std::vector<std::string> rows;
  while (statement.Fetch(row)) rows.push_back((row[0].null ? "null" : row[0].bytes) + "|" + (row[1].null ? "null" : row[1].bytes));
  return rows;
}

// The server gets items (integer key), notes (no key) and counted (serial key). Each test gets its
// own in-memory SQLite database with the ODBC module registered.
class LinkedTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestServer(), nullptr);
    OdbcConnection server(Secret(ServerConnect()));
    // The three drops run as one Execute of statements separated by semicolons.
    server.Execute("DROP TABLE IF EXISTS items; DROP TABLE IF EXISTS notes; DROP TABLE IF EXISTS counted");
    server.Execute(
        "CREATE TABLE items (id integer PRIMARY KEY, name varchar(40), amount double precision, memo text, at timestamp)");
    // The second timestamp is a day before the engine's day zero; the date checks below rely on
    // it.
    server.Execute("INSERT INTO items VALUES (1, 'one', 1.5, NULL, '2024-01-02 03:04:05'), (2, 'two', 2.5, 'second', "
                   "'1899-12-29 06:00:00'), (3, 'three', 3.5, NULL, NULL)");
    server.Execute("CREATE TABLE notes (line text, said text)");
    server.Execute("INSERT INTO notes VALUES ('a', 'x'), ('b', 'y')");
    server.Execute("CREATE TABLE counted (n serial UNIQUE, label text)");
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // The module is registered on this connection before any Link creates a table using it.
    RegisterOdbcModule(db_);
  }
  void TearDown() override {
    // SQLite is closed before the kept links are forgotten, so no table still uses one when it
    // goes.
    sqlite3_close(db_);
    for (const std::string& id : links_) ForgetLink(id);
  }

  // Describes the source's columns through a connection with the right password even when connect
  // is wrong. The table can then be created, and a wrong password fails only at the first read.
  // KeepLink's id is remembered for TearDown and named in the table's SQL.
  void Link(const std::string& table, const std::string& source, const std::string& connect = ServerConnect()) {
    LinkDefinition link{Secret(connect), source, DescribeSource(Secret(ServerConnect()), source)};
    links_.push_back(KeepLink(std::move(link)));
    Exec(LinkTableSql(table, links_.back(), source));
  }
  // Runs sql; its failure's message, or "" when it succeeds.
  std::string Run(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    // sqlite3_free accepts a null pointer, so this runs on success too.
    sqlite3_free(error);
    return rc == SQLITE_OK ? "" : (message.empty() ? "failed" : message);
  }
  void Exec(const std::string& sql) { ASSERT_EQ(Run(sql), "") << sql; }
  // Rows of a query as text, columns joined by '|'.
  std::vector<std::string> Rows(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i) row += '|';
        const auto* text = sqlite3_column_text(statement, i);
        row += text ? reinterpret_cast<const char*>(text) : "null";
      }
      rows.push_back(row);
    }
    // A step that ends in an error rather than SQLITE_DONE is reported, instead of showing as
    // fewer rows.
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return rows;
  }
  // The DAO error that a failure's message raises.
  static DaoException Raised(const std::string& message) {
    auto raised = engine::RaisedFailure(message);
    EXPECT_TRUE(raised.has_value()) << message;
    return raised ? *raised : DaoException(0, message);
  }

  sqlite3* db_ = nullptr;
  std::vector<std::string> links_;
};

TEST_F(LinkedTableTest, ReadsSeeksAndWritesTheServersRows) {
  Link("Items", "items");
  using Texts = std::vector<std::string>;
  // The rowid is the integer key's value, so 1, 2 and 3 match the ids.
  EXPECT_EQ(Rows("SELECT rowid, id, name, amount, memo FROM Items ORDER BY id"),
            (Texts{"1|1|one|1.5|null", "2|2|two|2.5|second", "3|3|three|3.5|null"}));
  EXPECT_EQ(Rows("SELECT name FROM Items WHERE id = 2"), Texts{"two"});
  // The timestamp 2024-01-02 03:04:05 is day 45293, and 11045 seconds of 86400 is 0.1278356481,
  // giving 45293.1278356481.
  EXPECT_EQ(Rows("SELECT at FROM Items WHERE id = 1"), Texts{"45293.1278356481"});
  EXPECT_EQ(Rows("SELECT name FROM Items WHERE rowid = 3"), Texts{"three"});
  // A text value compared with the integer key finds no rows and raises no error.
  EXPECT_EQ(Rows("SELECT name FROM Items WHERE id = 'x'"), Texts{});
  // The key's equality goes to the server as a bound WHERE.
  EXPECT_NE(Rows("EXPLAIN QUERY PLAN SELECT name FROM Items WHERE id = 2")[0].find("VIRTUAL TABLE INDEX 1"),
            std::string::npos);

  // 10000 characters, to show a long memo goes to the server and comes back whole.
  const std::string longText(10000, 'z');
  Exec("INSERT INTO Items (id, name, amount, memo) VALUES (4, 'four', 4.25, '" + longText + "')");
  Exec("UPDATE Items SET name = 'TWO', amount = amount * 2 WHERE id = 2");
  // Changing the key moves the row from id 3 to id 30 on the server.
  Exec("UPDATE Items SET id = 30 WHERE id = 3");
  Exec("DELETE FROM Items WHERE id = 1");
  EXPECT_EQ(ServerRows("SELECT id, name FROM items ORDER BY id"), (Texts{"2|TWO", "4|four", "30|three"}));
  EXPECT_EQ(ServerRows("SELECT amount, length(memo) FROM items WHERE id = 4"), Texts{"4.25|10000"});
  EXPECT_EQ(Rows("SELECT length(memo), amount FROM Items WHERE id = 4"), Texts{"10000|4.25"});
  // The stored 2.5 doubled by the update reads back as 5.0.
  EXPECT_EQ(Rows("SELECT amount FROM Items WHERE id = 2"), Texts{"5.0"});

  // Timestamps are the engine's dates (days since 1899-12-30, the time their
  // fraction; before it, a negative day with a positive time).
  EXPECT_EQ(Rows("SELECT id, at FROM Items ORDER BY id"), (Texts{"2|-1.25", "4|null", "30|null"}));
  // 45293.5 is 2024-01-02 at noon; -2.75 is day -2, 1899-12-28, at 18:00.
  Exec("UPDATE Items SET at = 45293.5 WHERE id = 4");
  Exec("UPDATE Items SET at = -2.75 WHERE id = 30");
  EXPECT_EQ(ServerRows("SELECT id, at FROM items WHERE at IS NOT NULL ORDER BY id"),
            (Texts{"2|1899-12-29 06:00:00", "4|2024-01-02 12:00:00", "30|1899-12-28 18:00:00"}));

  // A key the server gives: the rowid is the server's.
  Link("Counted", "counted");
  // The inserts give no n, so the server's serial numbers them 1 and 2.
  Exec("INSERT INTO Counted (label) VALUES ('first'), ('second')");
  // The rowid of the last insert is the server's n of the second row, 2.
  sqlite3_int64 last = sqlite3_last_insert_rowid(db_);
  EXPECT_EQ(Rows("SELECT n, label FROM Counted ORDER BY n"), (Texts{"1|first", "2|second"}));
  EXPECT_EQ(last, 2);
}

TEST_F(LinkedTableTest, SQLitesTransactionsAndSavepointsAreTheServers) {
  Link("Items", "items");
  using Texts = std::vector<std::string>;
  const Texts before = ServerRows("SELECT id, name FROM items ORDER BY id");

  // Inside the open transaction SQLite reads its own changes: id 1 renamed, id 2 gone, id 7 added.
  Exec("BEGIN");
  Exec("INSERT INTO Items (id, name) VALUES (7, 'seven')");
  Exec("UPDATE Items SET name = 'changed' WHERE id = 1");
  Exec("DELETE FROM Items WHERE id = 2");
  EXPECT_EQ(Rows("SELECT name FROM Items ORDER BY id"), (Texts{"changed", "three", "seven"}));
  // After the rollback the server's rows equal those read before BEGIN.
  Exec("ROLLBACK");
  EXPECT_EQ(ServerRows("SELECT id, name FROM items ORDER BY id"), before);

  // A savepoint rolled back takes only its own changes; the rest commits.
  Exec("BEGIN");
  Exec("INSERT INTO Items (id, name) VALUES (8, 'kept')");
  Exec("SAVEPOINT inner_one");
  Exec("INSERT INTO Items (id, name) VALUES (9, 'undone')");
  Exec("ROLLBACK TO inner_one");
  Exec("RELEASE inner_one");
  Exec("COMMIT");
  EXPECT_EQ(ServerRows("SELECT id, name FROM items WHERE id > 3 ORDER BY id"), Texts{"8|kept"});

  // A statement that fails on the server changes nothing of it.
  const DaoException duplicate = Raised(Run("INSERT INTO Items (id, name) VALUES (10, 'ten'), (1, 'again')"));
  EXPECT_EQ(duplicate.Number(), 3146u);
  // The detail carries the server's state code.
  EXPECT_NE(duplicate.Detail().find("23505"), std::string::npos) << duplicate.Detail();
  EXPECT_EQ(ServerRows("SELECT id, name FROM items WHERE id = 10"), Texts{});
}

TEST_F(LinkedTableTest, ATableWithoutAWholeNumberKeyIsReadOnly) {
  Link("Notes", "notes");
  // Without a whole-number key the rowids still run 1 and 2 in the order shown.
  EXPECT_EQ(Rows("SELECT rowid, line, said FROM Notes ORDER BY line"), (std::vector<std::string>{"1|a|x", "2|b|y"}));
  // Each kind of write is refused with 3027, and the trace names the statement that failed.
  for (const char* write : {"INSERT INTO Notes VALUES ('c', 'z')", "UPDATE Notes SET said = 'w'", "DELETE FROM Notes"}) {
    SCOPED_TRACE(write);
    EXPECT_EQ(Raised(Run(write)).Number(), 3027u);
  }
  // The server's rows are unchanged by the refused writes.
  EXPECT_EQ(ServerRows("SELECT line, said FROM notes ORDER BY line"), (std::vector<std::string>{"a|x", "b|y"}));
}

TEST_F(LinkedTableTest, AWrongPasswordFailsAsDaoSaysAndIsInNoMessage) {
  const std::string wrong = "Wrong-Secret-4711";
  try {
    // Connecting directly with the wrong password must throw; reaching the next line fails the
    // test.
    OdbcConnection connection(Secret(ServerConnect(wrong)));
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const DaoException& e) {
    EXPECT_EQ(e.Number(), 3151u);
    EXPECT_EQ(e.Subject(), "PostgreSQL Unicode");
    // The full description is rebuilt from number, detail and subject, and must not repeat the
    // password.
    const std::string description = engine::DescribeError(e.Number(), e.Detail(), e.Subject());
    EXPECT_EQ(description.rfind("ODBC--connection to 'PostgreSQL Unicode' failed.", 0), 0u) << description;
    EXPECT_EQ(description.find(wrong), std::string::npos) << description;
  }
  // Through a linked table: the connection is made at the first read.
  Link("Items", "items", ServerConnect(wrong));
  const std::string message = Run("SELECT * FROM Items");
  EXPECT_EQ(message.find(wrong), std::string::npos) << message;
  const DaoException raised = Raised(message);
  EXPECT_EQ(raised.Number(), 3151u);
  EXPECT_EQ(raised.Subject(), "PostgreSQL Unicode");
  // Nor is the connect text in SQLite's schema.
  for (const std::string& sql : Rows("SELECT sql FROM sqlite_temp_schema")) {
    EXPECT_EQ(sql.find(wrong), std::string::npos) << sql;
    EXPECT_EQ(sql.find("PWD"), std::string::npos) << sql;
  }
}

}  // namespace
}  // namespace odbctest
