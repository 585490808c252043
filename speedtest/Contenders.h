// The contenders of the comparison. Tempix and Rapalo are programs of their
// own, run in their headless mode; the others are speedtest itself, run again
// with --contender NAME.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace speedtest {

enum class ContenderKind { Program, SelfInvoked };

struct Contender {
  std::string_view Name;   // on the command line, in CSV and JSON
  std::string_view Label;  // in tables and charts
  ContenderKind Kind;
};

inline constexpr std::string_view TempixName = "tempix";
inline constexpr std::string_view RapaloName = "rapalo";
inline constexpr std::string_view ReferenceName = "reference";
inline constexpr std::string_view SqliteCppName = "sqlitecpp";
inline constexpr std::string_view QtSqlName = "qtsql";

// Every contender, in the order of the table.
std::span<const Contender> AllContenders();

std::optional<Contender> FindContender(std::string_view Name);

}  // namespace speedtest
