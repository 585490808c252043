#include "speedtest/Contenders.h"

#include <array>

namespace speedtest {
namespace {

constexpr std::array<Contender, 7> Contenders{{
    {TempixName, "Tempix (wrapper)", ContenderKind::DaoProgram},
    {RapaloName, "Rapalo (direct DAO)", ContenderKind::DaoProgram},
    {BestCName, "Best C (SQLite C API)", ContenderKind::CProgram},
    {ReferenceName, "SQLite C API (reference)", ContenderKind::SelfInvoked},
    {SqliteCppName, "SQLiteCpp", ContenderKind::SelfInvoked},
    {SociName, "SOCI (sqlite3)", ContenderKind::SelfInvoked},
    {QtSqlName, "Qt SQL (QSQLITE)", ContenderKind::SelfInvoked},
}};

}  // namespace

std::span<const Contender> AllContenders() { return Contenders; }

std::optional<Contender> FindContender(std::string_view Name) {
  for (const Contender& Candidate : Contenders)
    if (Candidate.Name == Name)
      return Candidate;
  return std::nullopt;
}

}  // namespace speedtest
