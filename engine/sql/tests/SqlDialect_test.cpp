// DAO SQL in, SQLite SQL out (or DAO's error number): the dialect case by case.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"

namespace {

using engine::sql::Parse;
using engine::sql::WriteSqlite;

// Parses and writes in one step and keeps only the SQL text. A DaoException from either step
// reaches the caller.
std::string Written(const std::string& sql) { return WriteSqlite(Parse(sql)).sql; }

// One dialect case: a DAO statement and the exact SQLite text expected for it.
struct WriteCase {
  const char* dao;
  const char* sqlite;
};

// ALL is written through a CTE and holds when no row's comparison IS NOT 1, so a Null comparison
// counts against it. ANY needs one row that compares true. A joined UPDATE becomes UPDATE ...
// FROM, with the ON condition moved into WHERE. A joined DELETE removes the rows whose _rowid_ a
// join sub-query finds. Indexes take the SQL name MSysDaoIndex.<table>.<index>. WITH IGNORE NULL
// becomes a partial index over non-Null keys, and WITH PRIMARY becomes a plain unique index.
TEST(SqlDialect, WritesSqlite) {
  // Every name is double-quoted with inner quotes doubled, and every binary operation is
  // parenthesized. Each unnamed computed column gets an alias counting up from Expr1000, and named
  // columns do not use a number. TOP n becomes LIMIT n, and TOP n PERCENT becomes a LIMIT that
  // rounds up: 10 percent of 5 rows is (5 * 10 + 99) / 100 = 1. A TOP inside a UNION branch is
  // wrapped as its own sub-query so that its LIMIT applies only to that branch. & wraps each
  // operand in ifnull, so Null joins as empty text, and / casts its divisor to REAL.
  const WriteCase cases[] = {
      // select lists, quantifiers, TOP
      {"SELECT * FROM Table1", R"(SELECT * FROM "Table1")"},
      {"select distinct T.* from [My Table] as T;", R"(SELECT DISTINCT "T".* FROM "My Table" AS "T")"},
      {"SELECT DISTINCTROW a FROM t", R"(SELECT DISTINCT "a" FROM "t")"},
      {"SELECT TOP 5 a AS [the a], b+1 FROM t ORDER BY a DESC, b ASC",
       R"(SELECT "a" AS "the a", ("b" + 1) AS "Expr1000" FROM "t" ORDER BY "a" DESC, "b" LIMIT 5)"},
      {"SELECT TOP 10 PERCENT a FROM t ORDER BY a",
       R"(SELECT "a" FROM "t" ORDER BY "a" LIMIT (SELECT (count(*) * 10 + 99) / 100 FROM (SELECT "a" FROM "t")))"},
      {"SELECT a FROM t UNION SELECT TOP 1 b FROM u UNION ALL SELECT c FROM v ORDER BY 1",
       R"(SELECT "a" FROM "t" UNION SELECT * FROM (SELECT "b" FROM "u" LIMIT 1) UNION ALL SELECT "c" FROM "v" ORDER BY 1)"},
      // joins nested in parentheses, table aliases without AS
      {"SELECT a.x FROM (t1 a INNER JOIN t2 b ON a.id = b.id) LEFT JOIN t3 ON b.k = t3.k",
       R"(SELECT "a"."x" FROM (("t1" AS "a" INNER JOIN "t2" AS "b" ON ("a"."id" = "b"."id")) LEFT JOIN "t3" ON ("b"."k" = "t3"."k")))"},
      {"SELECT * FROM t1 RIGHT OUTER JOIN t2 ON t1![id]=t2!id",
       R"(SELECT * FROM ("t1" RIGHT JOIN "t2" ON ("t1"."id" = "t2"."id")))"},
      {"SELECT n FROM (SELECT a AS n FROM t) AS s, u",
       R"(SELECT "n" FROM (SELECT "a" AS "n" FROM "t") AS "s", "u")"},
      // grouping
      {"SELECT k, Count(*), Sum(v) FROM t GROUP BY k HAVING Count(*) > 1",
       R"(SELECT "k", count(*) AS "Expr1000", sum("v") AS "Expr1001" FROM "t" GROUP BY "k" HAVING (count(*) > 1))"},
      // literals
      {"SELECT 'it''s', \"say \"\"hi\"\"\", 1.5, 2E3, .5 FROM t",
       R"(SELECT 'it''s' AS "Expr1000", 'say "hi"' AS "Expr1001", 1.5 AS "Expr1002", 2E3 AS "Expr1003", .5 AS "Expr1004" FROM "t")"},
      {"SELECT * FROM t WHERE d = #1/2/2020# OR d > #2020-01-02 12:00# OR d < #12/29/1899 06:00#",
       R"(SELECT * FROM "t" WHERE ((("d" = 43832.0) OR ("d" > 43832.5)) OR ("d" < -1.25)))"},
      {"SELECT * FROM t WHERE b = True AND c = No AND d Is Null AND e Is Not Null",
       R"(SELECT * FROM "t" WHERE (((("b" = 1) AND ("c" = 0)) AND ("d" IS NULL)) AND ("e" IS NOT NULL)))"},
      // operators and their precedence
      {"SELECT -2^2, 7 \\ 2 Mod 3, 7 / 2, a & b & 'x' FROM t",
       R"(SELECT (- DaoPower(2, 2)) AS "Expr1000", DaoMod(DaoIntDivide(7, 2), 3) AS "Expr1001", (7 / CAST(2 AS REAL)) AS "Expr1002", (ifnull((ifnull("a", '') || ifnull("b", '')), '') || ifnull('x', '')) AS "Expr1003" FROM "t")"},
      {"SELECT * FROM t WHERE Not a = 1 Or b = 2 And c = 3",
       R"(SELECT * FROM "t" WHERE ((NOT ("a" = 1)) OR (("b" = 2) AND ("c" = 3))))"},
      {"SELECT * FROM t WHERE a + 1 * 2 = 3 Xor b <> 4",
       R"(SELECT * FROM "t" WHERE ((((("a" + (1 * 2)) = 3)) <> 0) <> ((("b" <> 4)) <> 0)))"},
      {"SELECT * FROM t WHERE a Like 'A*[!0-9]#?' AND b Not Like \"x\"",
       R"(SELECT * FROM "t" WHERE ((DaoLike("a", 'A*[!0-9]#?')) AND (NOT DaoLike("b", 'x'))))"},
      {"SELECT * FROM t WHERE a Between 1 And 2 And b Not Between 3 And 4",
       R"(SELECT * FROM "t" WHERE (("a" BETWEEN 1 AND 2) AND ("b" NOT BETWEEN 3 AND 4)))"},
      // sub-queries
      {"SELECT * FROM t WHERE a In (1, 2) And b Not In (SELECT b FROM u) And Exists (SELECT * FROM v WHERE v.k = t.k)",
       R"(SELECT * FROM "t" WHERE ((("a" IN (1, 2)) AND ("b" NOT IN (SELECT "b" FROM "u"))) AND EXISTS (SELECT * FROM "v" WHERE ("v"."k" = "t"."k"))))"},
      {"SELECT * FROM t WHERE a > ALL (SELECT b FROM u) OR a = ANY (SELECT c FROM v)",
       R"(SELECT * FROM "t" WHERE ((NOT EXISTS (WITH "MSysDaoQuantified"("v") AS (SELECT "b" FROM "u") SELECT 1 FROM "MSysDaoQuantified" WHERE ("a" > "MSysDaoQuantified"."v") IS NOT 1)) OR (EXISTS (WITH "MSysDaoQuantified"("v") AS (SELECT "c" FROM "v") SELECT 1 FROM "MSysDaoQuantified" WHERE ("a" = "MSysDaoQuantified"."v")))))"},
      {"SELECT (SELECT Max(b) FROM u) AS m FROM t", R"(SELECT (SELECT max("b") FROM "u") AS "m" FROM "t")"},
      // functions
      {"SELECT IIf(a > 1, UCase(b), Mid(b, 2, 3)), Left(b, 1), Len(b) FROM t",
       R"(SELECT (CASE WHEN ("a" > 1) THEN upper("b") ELSE DaoMid("b", 2, 3) END) AS "Expr1000", DaoLeft("b", 1) AS "Expr1001", length("b") AS "Expr1002" FROM "t")"},
      // parameters: declared, and names found unresolved
      {"PARAMETERS [Low] Long, High Long; SELECT * FROM t WHERE a Between Low And [High] Or b = low",
       R"(SELECT * FROM "t" WHERE (("a" BETWEEN ?1 AND ?2) OR ("b" = ?1)))"},
      // action queries
      {"INSERT INTO t (a, [b c]) VALUES (1, 'x')", R"(INSERT INTO "t" ("a", "b c") VALUES (1, 'x'))"},
      {"INSERT INTO t SELECT * FROM u WHERE a > 1", R"(INSERT INTO "t" SELECT * FROM "u" WHERE ("a" > 1))"},
      {"SELECT a, b INTO [New Table] FROM t WHERE a > 1",
       R"(CREATE TABLE "New Table" AS SELECT "a", "b" FROM "t" WHERE ("a" > 1))"},
      {"UPDATE t SET a = a & 'x', t.b = 2 WHERE c = 3", R"(UPDATE "t" SET "a" = (ifnull("a", '') || ifnull('x', '')), "b" = 2 WHERE ("c" = 3))"},
      {"UPDATE t INNER JOIN u ON t.k = u.k SET t.a = u.a WHERE u.b > 0",
       R"(UPDATE "t" SET "a" = "u"."a" FROM "u" WHERE ("t"."k" = "u"."k") AND ("u"."b" > 0))"},
      {"DELETE FROM t WHERE a = 1", R"(DELETE FROM "t" WHERE ("a" = 1))"},
      {"DELETE * FROM t", R"(DELETE FROM "t")"},
      {"DELETE t.* FROM t INNER JOIN u ON t.k = u.k WHERE u.b = 1",
       R"(DELETE FROM "t" WHERE _rowid_ IN (SELECT "t"._rowid_ FROM ("t" INNER JOIN "u" ON ("t"."k" = "u"."k")) WHERE ("u"."b" = 1)))"},
      // definitions
      {"CREATE TABLE [T 1] (ID COUNTER CONSTRAINT pk PRIMARY KEY, Name TEXT(50) NOT NULL, Notes MEMO, N LONG, S SHORT, "
       "B BYTE, F SINGLE, D DOUBLE, C CURRENCY, W DATETIME, Y BIT, P LONGBINARY, G GUID, CONSTRAINT u UNIQUE (Name, N))",
       R"(CREATE TABLE "T 1" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" VARCHAR(50) COLLATE DaoGeneral NOT NULL, "Notes" TEXT COLLATE DaoGeneral, "N" INTEGER, "S" SMALLINT, "B" TINYINT, "F" REAL, "D" DOUBLE, "C" MONEY, "W" DATETIME, "Y" BOOLEAN, "P" BLOB, "G" GUID, UNIQUE ("Name", "N")))"},
      {"CREATE UNIQUE INDEX ix ON t (a DESC, b) WITH IGNORE NULL",
       R"(CREATE UNIQUE INDEX "MSysDaoIndex.t.ix" ON "t" ("a" DESC, "b") WHERE "a" IS NOT NULL AND "b" IS NOT NULL)"},
      {"CREATE INDEX pk ON t (a) WITH PRIMARY", R"(CREATE UNIQUE INDEX "MSysDaoIndex.t.pk" ON "t" ("a"))"},
      {"ALTER TABLE t ADD COLUMN x TEXT(10)", R"(ALTER TABLE "t" ADD COLUMN "x" VARCHAR(10) COLLATE DaoGeneral)"},
      {"ALTER TABLE t ADD CONSTRAINT k UNIQUE (a)", R"(CREATE UNIQUE INDEX "MSysDaoIndex.t.k" ON "t" ("a"))"},
      {"ALTER TABLE t DROP COLUMN x", R"(ALTER TABLE "t" DROP COLUMN "x")"},
      {"ALTER TABLE t DROP CONSTRAINT k", R"(DROP INDEX "MSysDaoIndex.t.k")"},
      {"DROP TABLE t", R"(DROP TABLE "t")"},
      {"DROP INDEX ix ON t", R"(DROP INDEX "MSysDaoIndex.t.ix")"},
      // hostile names and values stay names and values
      {"SELECT [a\"; DROP TABLE Table1; --] FROM [x\"\"y] WHERE b = '''; DROP TABLE Table1; --'",
       R"(SELECT "a""; DROP TABLE Table1; --" FROM "x""""y" WHERE ("b" = '''; DROP TABLE Table1; --'))"},
  };
  // A DaoException is caught per case and reported as a failure with its number, so one refused
  // case does not stop the cases after it.
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.dao);
    try {
      // Date literals are written as day counts, with the time of day as the fraction, so 12:00
      // adds .5. True and No become 1 and 0. Xor compares each side's truth against 0 and then
      // compares the two truths with <>.
      EXPECT_EQ(Written(c.dao), c.sqlite);
    } catch (const engine::DaoException& e) {
      ADD_FAILURE() << "DAO error " << e.Number() << ": " << e.Detail();
    }
  }
}

// Names listed as unresolved are written as numbered parameters and are matched without regard to
// case. [start date] finds Start Date and N finds n, while the qualified t.n stays a column.
TEST(SqlDialect, UnresolvedNamesBecomeParameters) {
  engine::sql::WriteOptions options;
  options.unresolved = {"Start Date", "n"};
  const auto written = WriteSqlite(Parse("SELECT * FROM t WHERE d > [start date] AND n < 3 AND t.n = N"), options);
  // Numbers follow first appearance, and a repeated name reuses its number: both n and N are ?2.
  EXPECT_EQ(written.sql, R"(SELECT * FROM "t" WHERE ((("d" > ?1) AND (?2 < 3)) AND ("t"."n" = ?2)))");
  ASSERT_EQ(written.parameters.size(), 2u);
  // parameters holds each name once in number order, spelled as in the options rather than as in
  // the statement.
  EXPECT_EQ(written.parameters[0], "Start Date");
  EXPECT_EQ(written.parameters[1], "n");
}

// A statement that must be refused, with the DAO error number expected for it.
struct ErrorCase {
  const char* dao;
  unsigned number;
};

TEST(SqlDialect, RefusesWithDaoNumbers) {
  // Each case fixes only the number; the wording is checked elsewhere. A second statement after ;
  // is refused, as is a PARAMETERS clause without its ;, or one that names a parameter twice even
  // with different types. INTO is refused inside a sub-query, a UNION or an INSERT's source. TOP
  // ... PERCENT is refused inside a sub-query.
  const ErrorCase cases[] = {
      {"", 3129},
      {"SELEC * FROM t", 3129},
      {"PROCEDURE p; SELECT 1", 3129},
      {"SELECT * FROM t; SELECT 1", 3142},
      {"SELECT * FROM t WHERE a = 1 )", 3142},
      {"SELECT * FROM t WHERE", 3145},
      {"SELECT * FROM t WHERE a = ", 3075},
      {"SELECT * FROM t WHERE a = = 1", 3075},
      {"SELECT * FROM t WHERE a b", 3075},
      {"SELECT a b FROM t", 3075},
      {"SELECT * FROM t WHERE (a = 1", 3075},
      {"SELECT * FROM t WHERE a Between 1 Or 2", 3075},
      {"SELECT * FROM t WHERE a In 1, 2", 3075},
      {"SELECT * FROM t WHERE a Is 1", 3075},
      {"SELECT * FROM t WHERE a = 'open", 3075},
      {"SELECT * FROM t WHERE d = #13/45/2020#", 3075},
      {"SELECT * FROM t WHERE d = #1/1/2020", 3075},
      {"SELECT [a FROM t", 3075},
      {"SELECT * FROM t WHERE a = 1 ~ 2", 3075},
      {"SELECT * FROM t WHERE a = 12abc", 3075},
      {"SELECT a FROM t WHERE Nonsense(a) = 1", 3085},
      {"SELECT Left(a) FROM t", 3075},
      {"SELECT FROM t", 3141},
      {"SELECT TOP x a FROM t", 3141},
      {"SELECT a, FROM t", 3141},
      {"SELECT * FROM", 3131},
      {"SELECT * FROM t WHERE a = 1 GROUP a", 3132},
      {"SELECT a FROM t GROUP BY a HAVING", 3133},
      {"INSERT t VALUES (1)", 3134},
      {"INSERT INTO t (a, b) VALUES (1)", 3134},
      {"SELECT * FROM t1 JOIN t2 ON t1.a = t2.a", 3135},
      {"SELECT * FROM t1 INNER JOIN t2 t1.a = t2.a", 3135},
      {"PARAMETERS p Long SELECT * FROM t", 3137},
      {"SELECT * FROM t ORDER a", 3138},
      {"PARAMETERS p Long, p Text; SELECT 1", 3139},
      {"PARAMETERS p Bogus; SELECT 1", 3259},
      {"UPDATE t a = 1", 3144},
      {"DELETE t FROM t", 3130},
      {"UPDATE t LEFT JOIN u ON t.k = u.k SET t.a = 1", 3251},
      {"CREATE TABLE t (a TEXT(300))", 3292},
      {"CREATE TABLE t (a WHATEVER)", 3259},
      {"CREATE TABLE t ()", 3290},
      {"CREATE TABLE t (a LONG CONSTRAINT c)", 3289},
      {"CREATE INDEX i ON t (a) WITH NOTHING", 3291},
      {"ALTER TABLE t RENAME a", 3293},
      {"DROP VIEW v", 3295},
      {"ALTER TABLE t ADD COLUMN x LONG CONSTRAINT pk PRIMARY KEY", 3251},
      {"SELECT * FROM t WHERE a In (SELECT b INTO x FROM u)", 3141},
      {"SELECT a INTO x FROM t UNION SELECT b FROM u", 3141},
      {"SELECT a FROM t UNION SELECT b INTO x FROM u", 3141},
      {"INSERT INTO t SELECT a INTO x FROM u", 3141},
      {"SELECT TOP 1 PERCENT * FROM t WHERE a In (SELECT TOP 5 PERCENT b FROM u)", 3251},
  };
  // Acceptance is itself the failure here, and it is reported with the SQL that was produced.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.dao);
    try {
      const std::string written = Written(c.dao);
      ADD_FAILURE() << "accepted as: " << written;
    } catch (const engine::DaoException& e) {
      EXPECT_EQ(e.Number(), c.number) << e.Detail();
      // Every refusal must also carry a detail, not just a number.
      EXPECT_FALSE(e.Detail().empty());
    }
  }
}

// Refusals must name the fault and say where it lies in the statement.
TEST(SqlDialect, ErrorsSayWhatAndWhere) {
  // NUL is no part of a statement, not even inside text.
  static constexpr char kWithNul[] = "SELECT * FROM t WHERE a = 'x\0y'";
  // sizeof counts the literal's closing NUL, so one is taken off, and the embedded NUL stays
  // because the length is given. Built from the pointer alone, the string would stop at that NUL
  // and read as an unclosed text instead.
  const std::string withNul(kWithNul, sizeof kWithNul - 1);
  try {
    Parse(withNul);
    FAIL() << "accepted";
  } catch (const engine::DaoException& e) {
    EXPECT_EQ(e.Number(), 3075u);
    EXPECT_NE(e.Detail().find("NUL"), std::string::npos) << e.Detail();
  }
  try {
    Parse("SELECT a FROM t WHERE b = 1 c");
    FAIL() << "accepted";
  } catch (const engine::DaoException& e) {
    EXPECT_EQ(e.Number(), 3075u);
    // The detail quotes the expression around the fault and counts characters from 1. The stray c
    // is the 29th character of the statement.
    EXPECT_NE(e.Detail().find("'b = 1 c'"), std::string::npos) << e.Detail();
    EXPECT_NE(e.Detail().find("character 29"), std::string::npos) << e.Detail();
  }
  try {
    Parse("SELECT a FROM t; DROP TABLE t");
    FAIL() << "accepted";
  } catch (const engine::DaoException& e) {
    EXPECT_EQ(e.Number(), 3142u);
    // A trailing statement is refused as such, and the detail names its first word.
    EXPECT_NE(e.Detail().find("DROP"), std::string::npos) << e.Detail();
  }
}

// Nesting depth is bounded by the parser: 100000 parentheses, or 100000 Not's, must end in a
// DaoException rather than exhaust the stack.
TEST(SqlDialect, DeepNestingIsRefusedNotACrash) {
  std::string deep = "SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')') + " FROM t";
  try {
    Parse(deep);
    FAIL() << "accepted";
  } catch (const engine::DaoException& e) {
    EXPECT_EQ(e.Number(), 3075u);
  }
  std::string negations = "SELECT * FROM t WHERE ";
  for (int i = 0; i < 100000; ++i) negations += "Not ";
  negations += "a";
  // For the chain of Not's, any DaoException passes; its number is not checked.
  EXPECT_THROW(Parse(negations), engine::DaoException);
}

}  // namespace
