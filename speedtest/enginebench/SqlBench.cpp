// sql_bench [ROUNDS]: parses a 20-line DAO query and writes it out as
// SQLite's SQL ROUNDS times (default 20,000), and prints the time per
// query. For instruction counts: valgrind --tool=callgrind sql_bench 1000.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"

namespace {

// Twenty lines of what DAO programs write every day.
constexpr const char* kQuery =
    "PARAMETERS [Start Date] DateTime, [Min Amount] Currency;\n"
    "SELECT DISTINCT TOP 100 o.OrderID, o.OrderDate, c.[Company Name] AS Customer,\n"
    "       e.LastName & \", \" & e.FirstName AS Employee,\n"
    "       Sum(d.UnitPrice * d.Quantity * (1 - d.Discount)) AS Total,\n"
    "       Count(*) AS Lines, IIf(o.ShippedDate Is Null, 'open', 'shipped') AS State\n"
    "FROM ((Orders AS o INNER JOIN Customers AS c ON o.CustomerID = c.CustomerID)\n"
    "      LEFT JOIN Employees AS e ON o.EmployeeID = e.EmployeeID)\n"
    "      INNER JOIN [Order Details] AS d ON o.OrderID = d.OrderID\n"
    "WHERE o.OrderDate >= [Start Date]\n"
    "  AND o.OrderDate < #12/31/1998 23:59:59#\n"
    "  AND c.Country In ('USA', 'Canada', 'Mexico')\n"
    "  AND c.[Company Name] Like 'A*' Or c.[Company Name] Like '[!x-z]?#*'\n"
    "  AND Not Exists (SELECT * FROM Returns AS r WHERE r.OrderID = o.OrderID)\n"
    "  AND d.Quantity Between 1 And 1000\n"
    "  AND (o.Freight \\ 10) Mod 2 = 0\n"
    "GROUP BY o.OrderID, o.OrderDate, c.[Company Name], e.LastName, e.FirstName, o.ShippedDate\n"
    "HAVING Sum(d.UnitPrice * d.Quantity) > [Min Amount]\n"
    "   AND Count(*) >= 2\n"
    "ORDER BY o.OrderDate DESC,\n"
    "         c.[Company Name];\n";

}  // namespace

// Runs ROUNDS rounds and prints the mean time of one parse plus one write. If the argument is not
// a number, strtol returns 0 rounds.
int main(int argc, char** argv) {
  const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  std::size_t written = 0;
  const auto start = std::chrono::steady_clock::now();
  // Each round parses the same text again and writes it out. Adding the size of the written SQL
  // makes every round's result used. Because the input never changes, each round adds the same
  // byte count, so written / rounds at the printf gives that count.
  for (long i = 0; i < rounds; ++i) written += engine::sql::WriteSqlite(engine::sql::Parse(kQuery)).sql.size();
  // A duration with a double count and std::micro gives the elapsed steady_clock time as
  // fractional microseconds. The clock is monotonic, so wall-clock changes do not affect it.
  const auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  // Prints the mean per round, for example 400,000 us over the default 20,000 rounds prints 20.00
  // us. The byte divisor falls back to 1 when rounds is zero or negative.
  std::printf("parse + write of a 20-line query: %.2f us per query (%ld rounds, %zu bytes written each)\n",
              elapsed / static_cast<double>(rounds), rounds, written / static_cast<std::size_t>(rounds > 0 ? rounds : 1));
  return 0;
}
