// The engine's own tables (Catalog.h) as SQL, written once for Catalog and
// for the tool that makes the image of a new file (NewDatabaseFile.h), and
// the database properties that image starts with.
#pragma once

#include <array>
#include <string_view>

#include "platform/dao/DaoConstants.h"

namespace engine {

// Stored queries (QueryDefs): one row each, names in the tables' namespace
// (Catalog checks that no table and no query share one). Dates are the
// engine's (days since 1899-12-30, local time).
inline constexpr std::string_view kQueriesTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoQueries(Name TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT NOT NULL, "
    "Connect TEXT NOT NULL DEFAULT '', ReturnsRecords INTEGER NOT NULL DEFAULT 1, "
    "ODBCTimeout INTEGER NOT NULL DEFAULT 60, MaxRecords INTEGER NOT NULL DEFAULT 0, DateCreated REAL NOT NULL, "
    "LastUpdated REAL NOT NULL)";

// Relations: one row each, and a row per pair of fields (the primary
// table's, the foreign table's) in their order. Enforced ones have their
// triggers in the file (RelationTriggers.h). Made with the first relation,
// so that a new file stays as small as it was.
inline constexpr std::string_view kRelationsTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoRelations(Name TEXT PRIMARY KEY COLLATE NOCASE, "
    "TableName TEXT NOT NULL COLLATE NOCASE, ForeignTable TEXT NOT NULL COLLATE NOCASE, Attributes INTEGER NOT NULL)";
inline constexpr std::string_view kRelationFieldsTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoRelationFields(Relation TEXT NOT NULL COLLATE NOCASE, "
    "Position INTEGER NOT NULL, Name TEXT NOT NULL, ForeignName TEXT NOT NULL)";

// What DAO keeps of an object beyond its definition, one row a property:
// user-defined properties (UserDefined 1, with their DDL flag) of the
// database, tables, fields, indexes and queries, and the built-in ones that
// MSysDaoFields has no column for (tables' dates and validation, fields'
// validation). Kind: 'D' database, 'T' table, 'F' field, 'I' index, 'Q'
// query; Object the table's or query's name ('' for the database); Part the
// field's or index's name ('' for the others). Value is stored as the
// property's Type stores it (FieldValue.h). Made by a file's first change of
// a definition (Catalog), not in the image of a new file, which stays as
// small as it was.
inline constexpr std::string_view kObjectPropertiesTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoObjectProperties(Kind TEXT NOT NULL, Object TEXT NOT NULL COLLATE NOCASE, "
    "Part TEXT NOT NULL COLLATE NOCASE, Name TEXT NOT NULL COLLATE NOCASE, Type INTEGER NOT NULL, Value, "
    "UserDefined INTEGER NOT NULL, DDL INTEGER NOT NULL, PRIMARY KEY(Kind, Object, Part, Name))";

inline constexpr std::array<std::string_view, 5> kCatalogTables{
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
    kQueriesTable,
};

struct CatalogProperty {
  std::string_view name, value;
};
// A new file's properties in MSysDaoProperties: the general sort order and
// version 3.0, what CreateDatabase is mostly asked for.
inline constexpr std::array<CatalogProperty, 2> kNewFileProperties{{
    {"Locale", dao::dbLangGeneral},
    {"Version", "3.0"},
}};

constexpr std::string_view NewFileProperty(std::string_view name) {
  for (const auto& property : kNewFileProperties)
    if (property.name == name) return property.value;
  return {};
}

}  // namespace engine
