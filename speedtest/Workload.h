// The work of the in-process peers, written once: the same
// table, the same rows and the same walks as the speed test of Tempix and
// Rapalo, with the same SQLite settings as the DAO engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace speedtest::workload {

// The settings that the DAO engine gives each database it opens for writing
// (engine/DatabaseFile.cpp): a write-ahead log, synced at checkpoints.
inline constexpr std::array<std::string_view, 2> EnginePragmas{
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
};

// Table1 as the engine defines it (engine/storage/Schema.cpp): the counter
// IntField is the table's integer primary key with AUTOINCREMENT, so that no
// value is given twice (SQLite keeps the highest in sqlite_sequence, which a
// statement that adds rows updates once), TextField text of at most 30
// characters. The reference keeps its own, older definition without
// AUTOINCREMENT (reference/SqliteReference.cpp), so that its figures stay
// comparable with those measured before.
inline constexpr std::string_view CreateTable =
    "CREATE TABLE \"Table1\"(\"IntField\" INTEGER PRIMARY KEY AUTOINCREMENT, \"TextField\" VARCHAR(30))";
inline constexpr std::string_view InsertRow = "INSERT INTO \"Table1\" (\"TextField\") VALUES (?)";
inline constexpr std::string_view WalkForward =
    "SELECT \"IntField\", \"TextField\" FROM \"Table1\" ORDER BY \"IntField\"";
inline constexpr std::string_view WalkBackward =
    "SELECT \"IntField\", \"TextField\" FROM \"Table1\" ORDER BY \"IntField\" DESC";

// The text of row Row (from 1), as Tempix writes it: "Entry #1".
inline std::string RowText(std::int64_t Row) { return "Entry #" + std::to_string(Row); }

}  // namespace speedtest::workload
