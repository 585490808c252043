/*
 * Holds the fixed table of contenders, in table order, with lookups by name. FindContender scans
 * it linearly and returns a copy of the match or nothing; AnyOnServer builds on it.
 */
#include "speedtest/Contenders.h"

#include <array>

namespace speedtest {
namespace {

// The three PostgreSQL entries set OnServer; the others keep its default of false.
constexpr std::array<Contender, 10> Contenders{{
    {TempixName, "Tempix (wrapper)", ContenderKind::DaoProgram},
    {RapaloName, "Rapalo (direct DAO)", ContenderKind::DaoProgram},
    {BestCName, "Best C (SQLite C API)", ContenderKind::CProgram},
    {ReferenceName, "SQLite C API (reference)", ContenderKind::SelfInvoked},
    {SqliteCppName, "SQLiteCpp", ContenderKind::SelfInvoked},
    {SociName, "SOCI (sqlite3)", ContenderKind::SelfInvoked},
    {QtSqlName, "Qt SQL (QSQLITE)", ContenderKind::SelfInvoked},
    {DaoOdbcName, "DAO/ODBC (PostgreSQL)", ContenderKind::SelfInvoked, true},
    {LibpqName, "libpq (PostgreSQL)", ContenderKind::SelfInvoked, true},
    {LibpqSavepointName, "libpq + savepoints (PostgreSQL)", ContenderKind::SelfInvoked, true},
}};

}  // namespace

std::span<const Contender> AllContenders() { return Contenders; }

std::optional<Contender> FindContender(std::string_view Name) {
  for (const Contender& Candidate : Contenders)
    if (Candidate.Name == Name)
      return Candidate;
  return std::nullopt;
}

bool AnyOnServer(std::span<const std::string> Names) {
  for (const std::string& Name : Names)
    if (const std::optional<Contender> Known = FindContender(Name); Known && Known->OnServer)
      return true;
  return false;
}

}  // namespace speedtest
