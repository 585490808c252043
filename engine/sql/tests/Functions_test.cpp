// DAO's functions as the written SQL calls them (SetUpConnection): each case
// a DAO expression and the text of its value in SQLite ("Null" for Null, and
// for an error its message's start, after "error: ").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sql/tests/RunSql.h"
#include "engine/sql/Functions.h"
#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace {

// Wraps an in-memory connection that has DAO's functions set up and the table T filled in. Run
// passes DAO SQL through sqltest::RunDaoSql and returns its text.
class Database {
 public:
  // ":memory:" gives each Database its own empty database, so every test builds the same rows from
  // nothing.
  Database() : connection_(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    engine::sql::SetUpConnection(connection_.get());
    // Values for the aggregates: group 1 in this order, then a Null; group
    // 2 one row.
    Run("CREATE TABLE T (G LONG, V DOUBLE, S TEXT)");
    // Group 1's values are 2, 4, 4, 4, 5, 5, 7 and 9, with mean 5. Their squared deviations sum to
    // 32, so VarP is 32 / 8 = 4 and StDevP is 2, while Var is 32 / 7 = 4.5714... and StDev is
    // 2.138.... The Null comes last, so Last(V) for group 1 is Null while First(V) is 2.
    for (const char* v : {"2", "4", "4", "4", "5", "5", "7", "9", "Null"})
      Run(std::string("INSERT INTO T (G, V, S) VALUES (1, ") + v + ", 'x')");
    // Group 2's single row is what each lone expression runs against. Its StDev and Var are Null,
    // because a sample needs two values, and its StDevP and VarP are 0.
    Run("INSERT INTO T (G, V, S) VALUES (2, 3, 'abc')");
  }

  std::string Run(const std::string& dao) { return sqltest::RunDaoSql(connection_.get(), dao); }

 private:
  engine::Connection connection_;
};

// One DAO expression or whole SELECT, and the text its result should read as.
struct Case {
  std::string dao;  // an expression, or a whole statement
  std::string expected;
};

TEST(Functions, GiveDaosValues) {
  // Results are read as text. A real keeps ".0" (Val('12abc') gives "12.0"), columns join with
  // "|", rows with ";", and a Null column shows as "Null". CInt(2.5) is 2 and CInt(3.5) is 4,
  // which rounds halves to even. "4376" joins four Weekday results: 1/1/2020 is a Wednesday (4
  // counting from Sunday, 3 from Monday), 12/30/1899 is a Saturday (7) and 12/29/1899 a Friday
  // (6).
  const std::vector<Case> cases = {
      // text: characters, not bytes; positions from 1
      {"Left('héllo', 2)", "hé"},
      {"Right('héllo', 4)", "éllo"},
      {"Right('ab', 5)", "ab"},
      {"Mid('日本語テキスト', 2, 3)", "本語テ"},
      {"Mid('abc', 1)", "abc"},
      {"Mid('abc', 4)", ""},
      {"Mid('abc', 2, 0)", ""},
      {"Left(12345, 2)", "12"},
      {"Left('\xff\xfe" "ab', 3)", "\xff\xfe" "a"},  // a byte of no character is one
      {"Mid('\xe6\x97', 2)", "\x97"},
      {"InStr('aÄbc', 'bc')", "3"},
      {"InStr(3, 'abcabc', 'b')", "5"},
      {"InStr('abc', 'x')", "0"},
      {"InStr('abc', '')", "1"},
      {"InStr(4, 'abc', '')", "0"},
      {"InStr('', 'a')", "0"},
      {"InStr(1, 'xÄBC', 'äb', 1)", "2"},
      {"InStr(1, 'xÄBC', 'äb', 0)", "0"},
      {"InStr(1, 'xSTRASSE', 'strasse', 1)", "2"},
      {"'[' & Trim('  a b  ') & '][' & LTrim('  a ') & '][' & RTrim(' a  ') & ']'", "[a b][a ][ a]"},
      {"'[' & Trim(Chr(9) & 'a') & ']'", "[\ta]"},
      {"Space(3) & '|'", "   |"},
      {"String(3, 'xy')", "xxx"},
      {"String(2, 65) & String(2, 321) & String(1, 'é')", "AAAAé"},
      {"Asc('A') & ',' & Asc('€') & ',' & Asc('é') & ',' & Asc('日')", "65,128,233,63"},
      {"Chr(65) & Chr(128) & Chr(233)", "A€é"},
      {"StrComp('a', 'B') & ',' & StrComp('a', 'B', 1) & ',' & StrComp('abc', 'ABC', 1) & ',' & StrComp('a', 'a')",
       "1,-1,0,0"},
      // conversions
      {"Val('12abc')", "12.0"},
      {"Val(' 1 2')", "12.0"},
      {"Val('&H10')", "16.0"},
      {"Val('&HFFFF')", "-1.0"},
      {"Val('&o17x')", "15.0"},
      {"Val('')", "0.0"},
      {"Val('-1.5e2x')", "-150.0"},
      {"Val('1,000')", "1.0"},
      {"Val('.5.5')", "0.5"},
      {"Val('1e')", "1.0"},
      {"Str(5) & '|' & Str(-5) & '|' & Str(0.1 + 0.2)", " 5|-5| 0.3"},
      {"CStr(1.5) & '|' & CStr(1E+15) & '|' & CStr(0.00001) & '|' & CStr(0.0001) & '|' & CStr(-123456789012345)",
       "1.5|1E+15|1E-05|0.0001|-123456789012345"},
      {"CInt(2.5) & ',' & CInt(3.5) & ',' & CInt(-2.5) & ',' & CInt('12.5') & ',' & CInt(-32768)", "2,4,-2,12,-32768"},
      {"CLng(2147483647.4)", "2147483647"},
      {"CByte(254.5)", "254"},
      {"CDbl('1,234.5')", "1234.5"},
      {"CSng(1.5)", "1.5"},
      {"CCur(1.23455) & ',' & CCur(1.23445) & ',' & CCur(-2.00005)", "1.2346,1.2344,-2.0"},
      {"CBool(5) & CBool(0) & CBool('True') & CBool(' false ') & CBool('-1')", "10101"},
      {"CDate('1/2/2020 12:00') & ',' & CDate('2020-01-02') & ',' & CDate(1.5)", "43832.5,43832.0,1.5"},
      {"CVar('x') & IsNull(Null) & IsNull(0) & IsNull('')", "x100"},
      // numbers
      {"Int(-2.5) & ',' & Fix(-2.5) & ',' & Int(7) & ',' & Fix('2.7')", "-3.0,-2.0,7,2.0"},
      {"Sgn(-3) & Sgn(0) & Sgn(0.5)", "-101"},
      {"Round(2.5) & ',' & Round(3.5) & ',' & Round(-2.5) & ',' & Round(0.125, 2) & ',' & Round(2.675, 2)",
       "2.0,4.0,-2.0,0.12,2.68"},
      {"Round(1234.5678, 2) & ',' & Round(7, 2) & ',' & Round(1.5, 400) & ',' & (Round(123456789012345.5) - 123456789012340)",
       "1234.57,7,1.5,6.0"},
      {"Sqr(16)", "4.0"},
      // dates: parts, also before 1899-12-30 (the day counts down, the time up)
      {"Year(#2/29/2020#) & '-' & Month(#2/29/2020#) & '-' & Day(#2/29/2020#)", "2020-2-29"},
      {"Hour(#1/1/2020 13:45:30#) & ':' & Minute(#1/1/2020 13:45:30#) & ':' & Second(#1/1/2020 13:45:30#)",
       "13:45:30"},
      {"Day(#12/29/1899 6:00#) & ' ' & Hour(#12/29/1899 6:00#)", "29 6"},
      {"Year('1/2/2020') & ' ' & Year(#1/1/100#) & ' ' & Year(#12/31/9999 23:59:59#)", "2020 100 9999"},
      {"Weekday(#1/1/2020#) & Weekday(#1/1/2020#, 2) & Weekday(#12/30/1899#) & Weekday(#12/29/1899 6:00#)",
       "4376"},
      {"DateAdd('m', 1, #1/31/2020#)", "43890.0"},  // 2/29/2020
      {"Format(DateAdd('yyyy', 1, #2/29/2020#), 'm/d/yyyy') & ' ' & Format(DateAdd('q', -1, #5/31/2020#), 'm/d/yyyy')",
       "2/28/2021 2/29/2020"},
      {"Format(DateAdd('n', 90, #1/1/2020 23:00#), 'm/d/yyyy hh:nn') & ' ' & "
       "Format(DateAdd('ww', -1, #1/1/2020#), 'm/d/yyyy') & ' ' & Format(DateAdd('s', 1.9, #1/1/2020#), 'ss')",
       "1/2/2020 00:30 12/25/2019 01"},
      {"DateAdd('h', 20, #12/29/1899 6:00#) & ' ' & DateAdd('d', -1, #12/30/1899 6:00#)", "0.0833333333333333 -1.25"},
      {"DateAdd('n', -1, #12/30/1899#)", "-1.99930555555556"},  // 12/29/1899 23:59
      {"DateDiff('yyyy', #12/31/2019#, #1/1/2020#) & DateDiff('q', #3/31/2020#, #4/1/2020#) & "
       "DateDiff('m', #1/31/2020#, #2/1/2020#) & DateDiff('d', #1/1/2020 23:00#, #1/2/2020 1:00#)",
       "1111"},
      {"DateDiff('h', #1/1/2020 10:59#, #1/1/2020 11:00#) & DateDiff('n', #1/1/2020 10:59:59#, #1/1/2020 11:00#) & "
       "DateDiff('s', #1/1/2020#, #1/1/2020 0:01#)",
       "1160"},
      {"DateDiff('ww', #1/4/2020#, #1/5/2020#) & DateDiff('w', #1/4/2020#, #1/10/2020#) & "
       "DateDiff('ww', #1/5/2020#, #1/11/2020#) & DateDiff('ww', #1/5/2020#, #1/6/2020#, 2)",
       "1001"},
      {"DateDiff('d', #1/2/2020#, #1/1/2020#) & ',' & DateDiff('m', #3/1/2020#, #1/31/2020#)", "-1,-2"},
      {"DateDiff('d', #12/29/1899 6:00#, #12/30/1899#) & ',' & DateDiff('h', #12/29/1899 23:00#, #12/30/1899 1:00#)",
       "1,2"},
      {"DatePart('q', #5/1/2020#) & ',' & DatePart('y', #12/31/2020#) & ',' & DatePart('ww', #1/1/2020#) & ',' & "
       "DatePart('ww', #12/31/2020#) & ',' & DatePart('ww', #1/1/2021#, 2, 2) & ',' & DatePart('ww', #1/4/2021#, 2, 2) & "
       "',' & DatePart('w', #1/1/2020#) & ',' & DatePart('n', #1/1/2020 10:30#)",
       "2,366,1,53,53,1,4,30"},
      {"DatePart('ww', #1/1/2020#, 1, 3) & ',' & DatePart('ww', #1/5/2020#, 1, 3)", "52,1"},
      {"Format(DateSerial(2020, 13, 1), 'm/d/yyyy') & ' ' & Format(DateSerial(2020, 3, 0), 'm/d/yyyy') & ' ' & "
       "Format(DateSerial(20, 1, 1), 'm/d/yyyy') & ' ' & Format(DateSerial(2020, -1, 31), 'm/d/yyyy') & ' ' & "
       "Format(DateSerial(99, 1, 1), 'yyyy')",
       "1/1/2021 2/29/2020 1/1/2020 12/1/2019 1999"},
      {"Format(TimeSerial(12, 30, 0), 'hh:nn:ss') & ' ' & TimeSerial(0, 0, -1) & ' ' & TimeSerial(25, 0, 0)",
       "12:30:00 -1.99998842592593 1.04166666666667"},
      {"Year(Now()) > 2000 And Time() < 1 And Date() = Int(Date()) And DateDiff('d', Date(), Now()) = 0", "1"},
      // Format
      {"Format(1234.5) & '|' & Format('x') & '|' & Format(0.1 + 0.2) & '|' & Format(1234.5, 'General Number')",
       "1234.5|x|0.3|1234.5"},
      {"Format(1234.5, 'Currency') & ' ' & Format(-1234.5, 'currency') & ' ' & Format(1234.567, 'Fixed') & ' ' & "
       "Format(1234567.891, 'Standard') & ' ' & Format(0.1234, 'Percent') & ' ' & Format(12345, 'Scientific')",
       "$1,234.50 ($1,234.50) 1234.57 1,234,567.89 12.34% 1.23E+04"},
      {"Format(0, 'Yes/No') & Format(5, 'True/False') & Format(1, 'On/Off')", "NoTrueOn"},
      {"Format(#1/2/2020 13:04:05#, 'Short Date') & '|' & Format(#1/2/2020 13:04:05#, 'Long Date') & '|' & "
       "Format(#1/2/2020 13:04:05#, 'Medium Date') & '|' & Format(#1/2/2020 13:04:05#, 'Short Time') & '|' & "
       "Format(#1/2/2020 13:04:05#, 'Long Time') & '|' & Format(#1/2/2020 13:04:05#, 'General Date')",
       "1/2/2020|Thursday, January 2, 2020|02-Jan-20|13:04|1:04:05 PM|1/2/2020 1:04:05 PM"},
      {"Format(#1/2/2020 13:04:05#, 'dddd dd/mm/yyyy hh:nn:ss AM/PM') & '|' & "
       "Format(#1/2/2020 13:04:05#, 'ddd mmm d yy h:m a/p') & '|' & Format(#12/29/1899 6:00#, 'mmmm d, yyyy hh:nn')",
       "Thursday 02/01/2020 01:04:05 PM|Thu Jan 2 20 1:4 p|December 29, 1899 06:00"},
      {"Format(#1/2/2020#, '\\d\\a\\y: y \"of\" yyyy, q')", "day: 2 of 2020, 1"},
      {"Format(5, '000') & ' ' & Format(1234.5, '#,##0.00') & ' ' & Format(0.5, '#.##') & ' ' & Format(0.5, '0.0#') & "
       "' ' & Format(1234567, '#,##0,')",
       "005 1,234.50 .5 0.5 1,235"},
      {"Format(2.5, '0') & ' ' & Format(-2.5, '0') & ' ' & Format(-3, '0;(0)') & ' ' & Format(0, '0;(0);\"zero\"') & "
       "' ' & Format(-0.001, '0.00') & ' ' & Format(0.256, '0.0%')",
       "3 -3 (3) zero 0.00 25.6%"},
      {"Format(5, '$0 \"units\"') & '|' & Format(0.00012, '0.0E-00') & '|' & Format('12.5', '0.00') & '|' & "
       "Format('abc', '0.00')",
       "$5 units|1.2E-04|12.50|abc"},
      {"Format('abc', '>') & '|' & Format('abc', '@@@@@') & '|' & Format('abcdef', '@@-@@') & '|' & "
       "Format(Null, '0;0;0;\"none\"')",
       "ABC|  abc|abcd-ef|none"},
      // Null in, Null out
      {"Left(Null, 2) & '|' & Mid('abc', Null) & '|' & Format(Null)", "||"},
      {"Left(Null, 2) Is Null And Mid('abc', Null) Is Null And InStr(Null, 'a') Is Null And Val(Null) Is Null And "
       "CInt(Null) Is Null And Round(Null) Is Null And Year(Null) Is Null And DateAdd('d', 1, Null) Is Null And "
       "DateSerial(2020, Null, 1) Is Null And Format(Null, '0') Is Null And StrComp('a', Null) Is Null And "
       "CVar(Null) Is Null And Sqr(Null) Is Null",
       "1"},
      // aggregates
      {"SELECT G, First(V), Last(V), StDev(V), StDevP(V), Var(V), VarP(V) FROM T GROUP BY G ORDER BY G",
       "1|2.0|Null|2.1380899352994|2.0|4.57142857142857|4.0;2|3.0|3.0|Null|0.0|Null|0.0"},
      {"SELECT First(V), Last(V), StDev(V), VarP(V), Count(V) FROM T WHERE G = 9", "Null|Null|Null|Null|0"},
      {"SELECT StDev(S) FROM T", "error: Type mismatch in StDev: 'x' is not a number."},
      // errors: a message that names the function, never a crash
      {"Mid('abc', 0)", "error: Invalid procedure call or argument in Mid: the start must be 1 or more."},
      {"Mid('abc', 1, -1)", "error: Invalid procedure call or argument in Mid"},
      {"Left('abc', -1)", "error: Invalid procedure call or argument in Left"},
      {"Left('abc', 1E+12)", "error: Overflow in Left"},
      {"InStr(0, 'abc', 'a')", "error: Invalid procedure call or argument in InStr"},
      {"InStr(1, 'abc', 'a', 5)", "error: Invalid procedure call or argument in InStr"},
      {"Space(-1)", "error: Invalid procedure call or argument in Space"},
      {"Space(2000000000)", "error: string or blob too big"},
      {"String(2000000000, 'é')", "error: string or blob too big"},
      {"String(1, '')", "error: Invalid procedure call or argument in String"},
      {"Asc('')", "error: Invalid procedure call or argument in Asc"},
      {"Chr(256)", "error: Invalid procedure call or argument in Chr"},
      {"Val('&H123456789')", "error: Overflow in Val"},
      {"Val('1e999')", "error: Overflow in Val"},
      {"CInt(32767.5)", "error: Overflow in CInt: 32767.5 is beyond -32768 to 32767."},
      {"CInt('abc')", "error: Type mismatch in CInt: 'abc' is not a number."},
      {"CLng(2147483648)", "error: Overflow in CLng"},
      {"CByte(-1)", "error: Overflow in CByte"},
      {"CSng(1E+39)", "error: Overflow in CSng"},
      {"CCur(1E+16)", "error: Overflow in CCur"},
      {"CBool('x')", "error: Type mismatch in CBool"},
      {"CDate(1E+7)", "error: Invalid procedure call or argument in CDate"},
      {"CDate('13/45/2020')", "error: Type mismatch in CDate"},
      {"Round(1.5, -1)", "error: Invalid procedure call or argument in Round"},
      {"Sqr(-1)", "error: Invalid procedure call or argument in Sqr"},
      {"Int(1E+308 * 10)", "error: Overflow in Int"},
      {"Year('abc')", "error: Type mismatch in Year"},
      {"Year(-1E+300)", "error: Invalid procedure call or argument in Year"},
      {"DateAdd('x', 1, #1/1/2020#)", "error: Invalid procedure call or argument in DateAdd: 'x' is no interval"},
      {"DateAdd('yyyy', 8000, #1/1/2020#)", "error: Invalid procedure call or argument in DateAdd"},
      {"DateAdd('s', 1E+300, #1/1/2020#)", "error: Invalid procedure call or argument in DateAdd"},
      {"DateDiff('d', #1/1/2020#, #1/2/2020#, 8)", "error: Invalid procedure call or argument in DateDiff"},
      {"DatePart('ww', #1/1/2020#, 1, 4)", "error: Invalid procedure call or argument in DatePart"},
      {"Format(1E+308 * 10, '0.00') & '|' & Format(1E+308 * 10, '0.00E+00')", "Infinity|Infinity"},
      {"DateSerial(10000, 1, 1)", "error: Invalid procedure call or argument in DateSerial"},
      {"DateSerial(40000, 1, 1)", "error: Overflow in DateSerial"},
      {"Format(1E+10, 'yyyy')", "error: Invalid procedure call or argument in Format"},
  };
  // One database serves every case, because each case is a SELECT that only reads T.
  Database database;
  for (const Case& c : cases) {
    // An expression is wrapped in a SELECT over group 2's single row, so it yields exactly one
    // value. Cases that already begin with "SELECT " run as they are.
    const std::string statement =
        c.dao.rfind("SELECT ", 0) == 0 ? c.dao : "SELECT " + c.dao + " FROM T WHERE G = 2";
    // Each failure in this pass of the loop carries the statement that produced it.
    SCOPED_TRACE(statement);
    std::string result;
    // A DaoException thrown before the SQL runs becomes text that begins "DAO error". No expected
    // value begins that way, so the case fails, shows the number and detail, and the loop goes on
    // to the next case.
    try {
      result = database.Run(statement);
    } catch (const engine::DaoException& e) {
      result = "DAO error " + std::to_string(e.Number()) + ": " + e.Detail();
    }
    // For an expected error only its start is compared, so the rest of the message may vary. Any
    // text that begins "error: Invalid procedure call or argument in Left" passes that case. Every
    // other value must match exactly.
    if (c.expected.rfind("error: ", 0) == 0)
      EXPECT_EQ(result.substr(0, c.expected.size()), c.expected) << result;
    else
      EXPECT_EQ(result, c.expected);
  }
}

// Every function with every argument from a hostile set (each place in
// turn for three or more arguments): a value or an error, never a crash
// (the sanitizers' build reads what they touch).
TEST(Functions, TakeAnyArgument) {
  // A function's name and the range of argument counts it is called with.
  struct Function {
    const char* name;
    int fewest, most;
  };
  // These counts follow each function's accepted range. A count outside it is the 3075 error that
  // WriteSqlite throws for a wrong number of arguments, which is not what this test probes.
  const Function functions[] = {
      {"Left", 2, 2},     {"Right", 2, 2},     {"Mid", 2, 3},       {"InStr", 2, 4},      {"Trim", 1, 1},
      {"LTrim", 1, 1},    {"RTrim", 1, 1},     {"Space", 1, 1},     {"String", 2, 2},     {"Asc", 1, 1},
      {"Chr", 1, 1},      {"StrComp", 2, 3},   {"Val", 1, 1},       {"Str", 1, 1},        {"CStr", 1, 1},
      {"CInt", 1, 1},     {"CLng", 1, 1},      {"CDbl", 1, 1},      {"CSng", 1, 1},       {"CCur", 1, 1},
      {"CBool", 1, 1},    {"CDate", 1, 1},     {"CByte", 1, 1},     {"CVar", 1, 1},       {"Int", 1, 1},
      {"Fix", 1, 1},      {"Sgn", 1, 1},       {"Round", 1, 2},     {"Sqr", 1, 1},        {"Year", 1, 1},
      {"Month", 1, 1},    {"Day", 1, 1},       {"Hour", 1, 1},      {"Minute", 1, 1},     {"Second", 1, 1},
      {"Weekday", 1, 2},  {"DateAdd", 3, 3},   {"DateDiff", 3, 5},  {"DatePart", 2, 4},   {"DateSerial", 3, 3},
      {"TimeSerial", 3, 3}, {"Format", 1, 2},  {"IsNull", 1, 1},    {"First", 1, 1},      {"StDev", 1, 1},
      {"VarP", 1, 1},
  };
  // The values cover Null, negative and zero values, a fraction, one past Long's maximum, huge
  // doubles of both signs, empty and other texts, a date before 1899-12-30, a hex text past Long's
  // range, and texts that read as format strings with sections, quotes and date tokens.
  const char* const values[] = {
      "Null", "-1", "0", "0.5", "2147483648", "1E+300", "-1E+300", "''", "'abc'", "'\xff\xc3'", "'yyyy'",
      "#12/29/1899 6:00#", "'&HFFFFFFFFF'", "'0;(0);\"z\";\"n\"'", "'\"ab\\'", "'dddddd ttttt AM/PM @@ E+'",
  };
  Database database;
  // Builds "Name(a, b, ...)" and runs it over all of T's rows. A function's own error text counts
  // as an answer; only a result containing "DAO error" fails. An exception that escapes Run is
  // caught by gtest and reported as a failure of the test.
  auto call = [&](const Function& f, const std::vector<std::string>& args) {
    std::string expression = std::string(f.name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) expression += (i > 0 ? ", " : "") + args[i];
    const std::string result = database.Run("SELECT " + expression + ") FROM T");
    EXPECT_EQ(result.find("DAO error"), std::string::npos) << expression;
  };
  for (const Function& f : functions) {
    for (int count = f.fewest; count <= f.most; ++count) {
      // For one or two arguments every combination is tried: 16 calls for one argument and 16 × 16
      // = 256 for two.
      if (count <= 2) {
        // The vector is sized once per count; each pass overwrites both places, so nothing from an
        // earlier call is left over.
        std::vector<std::string> args(static_cast<std::size_t>(count));
        for (const char* a : values) {
          args[0] = a;
          if (count == 1) {
            call(f, args);
            continue;
          }
          for (const char* b : values) {
            args[1] = b;
            call(f, args);
          }
        }
      } else {
        // For three or more arguments, one place at a time takes each of the 16 values while the
        // rest stay fixed. DateDiff with 5 arguments makes 5 × 16 = 80 calls, not 16 to the fifth
        // power.
        for (int place = 0; place < count; ++place) {
          for (const char* a : values) {
            // The other places hold "1", a value every function takes as a count, a number or a
            // compare.
            std::vector<std::string> args(static_cast<std::size_t>(count), "1");
            // 'd' leads so that DateAdd, DateDiff and DatePart, whose first argument is an
            // interval, get one that the passing cases above use. When place is 0, the value under
            // test replaces it.
            args[0] = "'d'";
            args[static_cast<std::size_t>(place)] = a;
            call(f, args);
          }
        }
      }
    }
  }
}

}  // namespace
