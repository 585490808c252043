// The written SQL run by SQLite: DAO statements over a small fixture, each
// case from a fresh database in memory, with the rows they give.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/sql/tests/RunSql.h"
#include "engine/sql/Functions.h"
#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace {

// Text that would close a quoted string and begin another statement if spliced into SQL. The cases
// expect it back as stored data, with Table1 still holding its 5 rows.
constexpr const char* kHostile = "'; DROP TABLE Table1; --";

// The fixture, itself made through DAO's SQL.
const char* const kFixture[] = {
    "CREATE TABLE Table1 (ID COUNTER, TextField TEXT(50), IntField LONG, DateField DATETIME, BoolField BIT)",
    "INSERT INTO Table1 (TextField, IntField, DateField, BoolField) VALUES ('apple', 1, #1/1/2020#, True)",
    "INSERT INTO Table1 (TextField, IntField, DateField, BoolField) VALUES (\"Banana\", 2, #1/2/2020 12:00#, False)",
    "INSERT INTO Table1 (TextField, IntField, DateField, BoolField) VALUES ('cherry', 3, Null, Yes)",
    "INSERT INTO Table1 (TextField, IntField, DateField, BoolField) VALUES (Null, 4, #2020-01-03#, No)",
    "INSERT INTO Table1 (TextField, IntField, DateField, BoolField) VALUES ('Apricot', 5, #1/4/2020#, True)",
    "CREATE TABLE Table2 (K LONG, Label TEXT)",
    "INSERT INTO Table2 VALUES (1, 'one')",
    "INSERT INTO Table2 VALUES (2, 'two')",
    "INSERT INTO Table2 VALUES (9, 'nine')",
    "CREATE TABLE Table3 (K LONG, Extra TEXT(10))",
    "INSERT INTO Table3 VALUES (1, 'x')",
    "INSERT INTO Table3 VALUES (9, 'y')",
};

// One in-memory connection per case, so a case's updates, drops and new tables never reach the
// next case.
class Database {
 public:
  Database() : connection_(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    // The connection is set up before the fixture, since the fixture's statements already run as
    // written SQL.
    engine::sql::SetUpConnection(connection_.get());
    // Table1 gets rows 1 to 5 with IDs from the COUNTER, where row 3 has a Null date and row 4 a
    // Null text. Table2 holds keys 1, 2 and 9, and Table3 keys 1 and 9. Run's result is discarded
    // here, so a failing fixture statement shows only in the cases that use it.
    for (const char* statement : kFixture) Run(statement);
  }

  // Runs a DAO statement; its rows as "a|b;c|d" (Null for Null), or
  // "error: " and SQLite's message.
  std::string Run(const std::string& dao, const std::map<std::string, std::string>& values = {}) {
    return sqltest::RunDaoSql(connection_.get(), dao, values);
  }

 private:
  engine::Connection connection_;
};

struct RunCase {
  std::vector<std::string> statements;  // the last one's rows are compared
  std::string rows;
  // Parameter values by name, bound as text to every statement of the case.
  std::map<std::string, std::string> values = {};
};

TEST(SqlRun, StatementsGiveDaosRows) {
  // Xor keeps rows 1 and 4, the rows where exactly one side holds. TOP 2 by IntField descending
  // gives row 5 and then row 4, whose Null text prints as Null. In the concatenation, row 4 gives
  // -4 because the Null joins as empty text. Multiplying the false rows 2 and 4 by 10 sums to 1 +
  // 20 + 3 + 40 + 5 = 69. K / 2 gives 0.5 for K = 1, so / divides as real even for integers. The
  // unique index refuses 'ONE' beside 'one'.
  const RunCase cases[] = {
      {{"SELECT TextField FROM Table1 WHERE IntField Between 2 And 3 ORDER BY IntField"}, "Banana;cherry"},
      {{"SELECT ID FROM Table1 WHERE TextField = 'APPLE'"}, "1"},
      {{"SELECT ID FROM Table1 WHERE TextField Like 'a*' ORDER BY ID"}, "1;5"},
      {{"SELECT ID FROM Table1 WHERE TextField Like '[!a-b]*'"}, "3"},
      {{"SELECT ID FROM Table1 WHERE TextField Not Like '*a*' ORDER BY ID"}, "3"},
      {{"SELECT ID FROM Table1 WHERE DateField = #1/2/2020 12:00#"}, "2"},
      {{"SELECT ID FROM Table1 WHERE DateField >= #2020-01-03# ORDER BY ID"}, "4;5"},
      {{"SELECT ID FROM Table1 WHERE DateField Is Null"}, "3"},
      {{"SELECT Count(*) FROM Table1 WHERE BoolField = True"}, "3"},
      {{"SELECT TextField & '-' & IntField FROM Table1 WHERE ID In (1, 4) ORDER BY ID"}, "apple-1;-4"},
      {{"SELECT 7 \\ 2, 7 Mod 3, 2 ^ 10, 7 / 2, -7 \\ 2, 2.5 \\ 1, 3.5 \\ 1, -7 Mod 3"}, "3|1|1024.0|3.5|-3|2|4|-1"},
      {{"SELECT 1 \\ 0"}, "error: Division by zero."},
      {{"SELECT ID FROM Table1 WHERE IntField > 2 Xor BoolField = True ORDER BY ID"}, "1;4"},
      {{"SELECT TOP 2 TextField FROM Table1 ORDER BY IntField DESC"}, "Apricot;Null"},
      {{"SELECT TOP 40 PERCENT ID FROM Table1 ORDER BY ID"}, "1;2"},
      {{"SELECT DISTINCTROW BoolField FROM Table1 ORDER BY BoolField"}, "0;1"},
      {{"SELECT K FROM Table2 UNION SELECT K FROM Table3 ORDER BY 1"}, "1;2;9"},
      {{"SELECT K FROM Table2 UNION ALL SELECT K FROM Table3 ORDER BY 1"}, "1;1;2;9;9"},
      {{"SELECT Label FROM Table2 WHERE K In (SELECT IntField FROM Table1) ORDER BY Label"}, "one;two"},
      {{"SELECT Label FROM Table2 WHERE Not Exists (SELECT * FROM Table1 WHERE Table1.IntField = Table2.K)"}, "nine"},
      {{"SELECT K FROM Table2 WHERE K > ALL (SELECT K FROM Table3 WHERE K < 5) ORDER BY K"}, "2;9"},
      {{"SELECT K FROM Table2 WHERE K = ANY (SELECT K FROM Table3) ORDER BY K"}, "1;9"},
      {{"SELECT T1.TextField, T2.Label, T3.Extra FROM (Table1 AS T1 INNER JOIN Table2 AS T2 ON T1.IntField = T2.K) "
        "LEFT JOIN Table3 AS T3 ON T2.K = T3.K ORDER BY T1.ID"},
       "apple|one|x;Banana|two|Null"},
      {{"SELECT BoolField, Count(*) AS N FROM Table1 GROUP BY BoolField HAVING Count(*) > 2"}, "1|3"},
      {{"SELECT IIf(IntField > 2, 'big', 'small'), UCase(TextField), Len(TextField) FROM Table1 WHERE ID = 3"},
       "big|CHERRY|6"},
      {{"PARAMETERS Low Long, [High] Long; SELECT ID FROM Table1 WHERE IntField Between Low And High ORDER BY ID"},
       "2;3;4",
       {{"Low", "2"}, {"High", "4"}}},
      {{"PARAMETERS P Text; SELECT ID FROM Table1 WHERE TextField Like P ORDER BY ID"}, "2", {{"P", "*AN*"}}},
      {{"SELECT ID FROM Table1 WHERE TextField Like IIf(ID = 3, 'c*', '[a]*') ORDER BY ID"}, "1;3;5"},
      // values and names that look like SQL stay values and names
      {{"PARAMETERS V Text; INSERT INTO Table2 (K, Label) VALUES (7, V)",
        "SELECT Label, (SELECT Count(*) FROM Table1) FROM Table2 WHERE K = 7"},
       std::string(kHostile) + "|5",
       {{"V", kHostile}}},
      {{"INSERT INTO Table2 (K, Label) VALUES (8, '''; DROP TABLE Table1; --')",
        "SELECT Label, (SELECT Count(*) FROM Table1) FROM Table2 WHERE K = 8"},
       std::string(kHostile) + "|5"},
      {{"CREATE TABLE [x\"; DROP TABLE Table1; --] ([a'); DROP TABLE Table1; --] LONG)",
        "INSERT INTO [x\"; DROP TABLE Table1; --] VALUES (1)",
        "SELECT [a'); DROP TABLE Table1; --], (SELECT Count(*) FROM Table1) FROM [x\"; DROP TABLE Table1; --]"},
       "1|5"},
      // action queries
      {{"UPDATE Table1 INNER JOIN Table2 ON Table1.IntField = Table2.K SET Table1.TextField = Table2.Label & '!'",
        "SELECT TextField FROM Table1 ORDER BY ID"},
       "one!;two!;cherry;Null;Apricot"},
      {{"UPDATE Table1 SET IntField = IntField * 10 WHERE BoolField = False", "SELECT Sum(IntField) FROM Table1"},
       "69"},
      {{"DELETE Table1.* FROM Table1 INNER JOIN Table2 ON Table1.IntField = Table2.K",
        "SELECT ID FROM Table1 ORDER BY ID"},
       "3;4;5"},
      {{"DELETE FROM Table1 WHERE TextField Like '*e*'", "SELECT ID FROM Table1 ORDER BY ID"}, "2;4;5"},
      {{"SELECT ID, TextField INTO Copy FROM Table1 WHERE BoolField = True", "SELECT Count(*) FROM Copy"}, "3"},
      {{"INSERT INTO Table3 (K, Extra) SELECT IntField, TextField FROM Table1 WHERE ID = 5",
        "SELECT Extra FROM Table3 WHERE K = 5"},
       "Apricot"},
      // definitions
      {{"CREATE UNIQUE INDEX ix ON Table2 (Label)", "INSERT INTO Table2 (K, Label) VALUES (10, 'ONE')"},
       "error: UNIQUE constraint failed: Table2.Label"},
      {{"ALTER TABLE Table2 ADD COLUMN Half DOUBLE", "UPDATE Table2 SET Half = K / 2",
        "SELECT Half FROM Table2 ORDER BY K"},
       "0.5;1.0;4.5"},
      {{"DROP TABLE Table3", "SELECT * FROM Table3"}, "error: no such table: Table3"},
      // a name that names nothing is no text, even in double quotes
      {{"SELECT ID FROM Table1 WHERE [Nonexistent] = 'Nonexistent'"}, "error: no such column: Nonexistent"},
      {{"CREATE TABLE T4 (a LONG, CONSTRAINT u UNIQUE (b))"}, "error: no such column: b"},
  };
  for (const RunCase& c : cases) {
    // Labelled by the last statement, since its rows are the ones compared.
    SCOPED_TRACE(c.statements.back());
    Database database;
    std::string rows;
    try {
      // Each statement's result replaces the previous one, so an earlier statement's error text is
      // overwritten. A refusal thrown while parsing stops the case instead.
      for (const std::string& statement : c.statements) rows = database.Run(statement, c.values);
    } catch (const engine::DaoException& e) {
      // Turns the refusal into text, so the comparison fails and shows its number and detail.
      rows = "DAO error " + std::to_string(e.Number()) + ": " + e.Detail();
    }
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace
