// What the engine knows of a table: its fields and indexes as DAO sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/DaoConstants.h"
#include "platform/ole/Variant.h"

namespace engine {

struct FieldDef {
  std::string name;
  std::int16_t type = 0;  // dao::dbText ...; 0 until set
  std::int32_t size = 0;  // 0: the type's own size
  std::int32_t attributes = 0;
  bool required = false;
  bool allowZeroLength = false;
  std::string defaultValue;  // a literal, as DAO keeps it (text)
  std::int16_t ordinalPosition = 0;
  std::string foreignName;  // a relation's field: the foreign table's field
  // An expression in DAO's SQL that the field's value must meet (the field
  // its implied operand: ">0 And <1000"), and the text of the error when it
  // does not; ValidateOnSet checks it at each assignment of a recordset's
  // field rather than at Update.
  std::string validationRule;
  std::string validationText;
  bool validateOnSet = false;
};

struct IndexFieldDef {
  std::string name;
  bool descending = false;
};

struct IndexDef {
  std::string name;
  std::vector<IndexFieldDef> fields;
  bool primary = false;
  bool unique = false;
  bool ignoreNulls = false;
  bool required = false;
};

// A relation between a primary table (each of whose rows is one parent,
// found by fields that are a unique key) and a foreign table (whose rows
// name their parent by foreignFields).
struct RelationFieldDef {
  std::string name;         // the primary table's field
  std::string foreignName;  // the foreign table's
};

struct RelationDef {
  std::string name;
  std::string table;         // the primary table
  std::string foreignTable;  // the table whose rows refer to it
  std::int32_t attributes = 0;  // dao::dbRelation...
  std::vector<RelationFieldDef> fields;
  bool Enforced() const { return (attributes & 2) == 0; }  // dbRelationDontEnforce
};

struct TableSchema {
  std::string name;
  std::int32_t attributes = 0;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
  // A condition on the row's fields (3316 with validationText when a row
  // does not meet it).
  std::string validationRule;
  std::string validationText;
  // Days since 1899-12-30, local time; 0 for a table the engine did not
  // define (or defined before it kept dates).
  double dateCreated = 0;
  double lastUpdated = 0;
  // The engine defined the table (its fields are in the catalog): its SQL
  // holds no constraint but its indexes.
  bool catalogued = false;
  // A table made elsewhere: whether it has rowids (not WITHOUT ROWID), and
  // the field that is its INTEGER PRIMARY KEY (the rowid itself), or -1.
  bool hasRowid = true;
  int integerKeyField = -1;
  // A linked table (dbAttachedODBC): its connect text as the file keeps it
  // (no password unless dbAttachSavePWD) and the source's table. Its rows
  // are the source's, read through a TEMP virtual table of its name.
  std::string connect;
  std::string sourceTable;

  // Position of a field by case-insensitive name, or -1.
  int FieldIndex(std::string_view fieldName) const;
  // The primary index, or null.
  const IndexDef* Primary() const;
  const IndexDef* FindIndex(std::string_view indexName) const;
  // Position of the counter field (dbAutoIncrField), or -1.
  int CounterField() const;
  // Whether the table or any of its fields has a validation rule.
  bool HasValidation() const;
};

// How SQL addresses the table's rows: the first of SQLite's names of the
// rowid (_rowid_, rowid, oid) that no field takes (a field of that name hides
// it); else, quoted, the field that is the rowid (the counter, whose
// INTEGER PRIMARY KEY is the rowid, or integerKeyField); empty when no name
// is left or the table has no rowid.
std::string RowidName(const TableSchema& table);
// Throws 3125, naming the field that takes the last of those names, when no
// name is left to address the table's rows.
void CheckRowsAddressable(const TableSchema& table);

// Facts about DAO's field types.
bool IsValidFieldType(std::int16_t type);
// The VARIANT type that a field's value takes.
VARTYPE VariantTypeOf(std::int16_t type);
// The size DAO reports for a type (text: the set size, 255 when unset).
inline std::int32_t EffectiveSize(const FieldDef& field) {
  switch (field.type) {
    case dao::dbBoolean:
    case dao::dbByte: return 1;
    case dao::dbInteger: return 2;
    case dao::dbLong:
    case dao::dbSingle: return 4;
    case dao::dbCurrency:
    case dao::dbDouble:
    case dao::dbDate: return 8;
    case dao::dbGUID: return 16;
    case dao::dbText:
    case dao::dbBinary: return field.size > 0 ? field.size : 255;
    default: return 0;  // memo, long binary
  }
}
// Attributes as DAO reports them: the fixed or variable bit added, and
// dbUpdatableField for every field but the counter.
std::int32_t EffectiveAttributes(const FieldDef& field);
// The column's type in SQL (its affinity makes the stored value fit).
std::string SqlTypeOf(const FieldDef& field);
inline bool IsTextType(std::int16_t type) { return type == dao::dbText || type == dao::dbMemo; }
inline bool IsBinaryType(std::int16_t type) { return type == dao::dbBinary || type == dao::dbLongBinary; }

// Jet's limit on the length of a name, in characters.
inline constexpr std::size_t kMaxNameLength = 64;
// Throws 3125 for a name DAO does not take: longer than kMaxNameLength
// characters (UTF-8 text), or holding a control character (codes 0 to 31,
// NUL among them).
void CheckName(std::string_view name);
// The same for a table's name, which also may not begin "sqlite_" (any
// case): SQLite keeps those names for its own tables.
void CheckTableName(std::string_view name);

// ASCII case-insensitive comparison of names (other characters compare
// exactly).
bool SameName(std::string_view a, std::string_view b);

// "a;-b;+c" to index fields, and back.
std::vector<IndexFieldDef> ParseIndexFields(std::string_view text);
std::string FormatIndexFields(const std::vector<IndexFieldDef>& fields);

}  // namespace engine
