// The engine's own tables (Catalog.h) as SQL, written once for Catalog and
// for the tool that makes the image of a new file (NewDatabaseFile.h).
#pragma once

#include <array>
#include <string_view>

namespace engine {

inline constexpr std::array<std::string_view, 4> kCatalogTables{
    "CREATE TABLE IF NOT EXISTS MSysDaoFields(TableName TEXT NOT NULL COLLATE NOCASE, Name TEXT NOT NULL, "
    "Position INTEGER NOT NULL, Type INTEGER NOT NULL, Size INTEGER NOT NULL, Attributes INTEGER NOT NULL, "
    "Required INTEGER NOT NULL, AllowZeroLength INTEGER NOT NULL, DefaultValue TEXT NOT NULL, "
    "OrdinalPosition INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS MSysDaoIndexes(TableName TEXT NOT NULL COLLATE NOCASE, Name TEXT NOT NULL, "
    "SqlName TEXT NOT NULL, IsPrimary INTEGER NOT NULL, IsUnique INTEGER NOT NULL, IgnoreNulls INTEGER NOT NULL, "
    "Required INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS MSysDaoIndexFields(TableName TEXT NOT NULL COLLATE NOCASE, IndexName TEXT NOT "
    "NULL COLLATE NOCASE, Position INTEGER NOT NULL, FieldName TEXT NOT NULL, Descending INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS MSysDaoProperties(Name TEXT PRIMARY KEY COLLATE NOCASE, Value TEXT)",
};

}  // namespace engine
