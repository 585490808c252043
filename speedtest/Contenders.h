// The contenders of the comparison. Tempix and Rapalo are programs of their
// own, run in their headless mode; the best C program is a program of its
// own too (speedtest_bestc, bestc/); the others are speedtest itself, run
// again with --contender NAME.
#pragma once

#include <optional>
#include <string>
#include <span>
#include <string_view>

namespace speedtest {

enum class ContenderKind {
  DaoProgram,   // Tempix or Rapalo: --headless --records N --json [--no-limit]
  CProgram,     // the best C program: --records N
  SelfInvoked,  // speedtest --contender NAME --records N
};

struct Contender {
  std::string_view Name;   // on the command line, in CSV and JSON
  std::string_view Label;  // in tables and charts
  ContenderKind Kind;
  bool OnServer = false;   // works on a PostgreSQL server, not in a file
};

inline constexpr std::string_view TempixName = "tempix";
inline constexpr std::string_view RapaloName = "rapalo";
// The limit: the same work as fast as SQLite's C API allows. Ratios and
// targets are taken to it.
inline constexpr std::string_view BestCName = "bestc";
// SQLite's C API used plainly, one INSERT stepped per row: the speed test's
// earlier yardstick, still shown as a ratio.
inline constexpr std::string_view ReferenceName = "reference";
inline constexpr std::string_view SqliteCppName = "sqlitecpp";
inline constexpr std::string_view SociName = "soci";
inline constexpr std::string_view QtSqlName = "qtsql";
// On a PostgreSQL server: the same DAO calls as Rapalo's, through the engine
// and ODBC, and the same work through PostgreSQL's C library, which the DAO
// path is measured against: plainly, and with the savepoint per row that the
// DAO path's driver sends (LibpqContender.h).
inline constexpr std::string_view DaoOdbcName = "daoodbc";
inline constexpr std::string_view LibpqName = "libpq";
inline constexpr std::string_view LibpqSavepointName = "libpqsvp";

// Every contender, in the order of the table.
std::span<const Contender> AllContenders();

// Whether any of the named contenders works on a server.
bool AnyOnServer(std::span<const std::string> Names);

std::optional<Contender> FindContender(std::string_view Name);

}  // namespace speedtest
