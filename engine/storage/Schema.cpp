/*
 * Holds the helpers over the schema types: checks and case-insensitive matching of names, look-ups
 * within a TableSchema, how SQL addresses a table's rows, the mapping of DAO field types to
 * VARIANT and SQL column types, and the text form of an index's fields. Every name match goes
 * through SameName and Fold, which lower only ASCII letters. CheckRowsAddressable turns an empty
 * answer from RowidName into an error.
 */
#include "engine/storage/Schema.h"

#include <algorithm>

#include "engine/storage/Collation.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// SQLite's three spellings of the rowid, in the order RowidName tries them; a field with one of
// these names hides only that spelling.
constexpr const char* kRowidNames[] = {"_rowid_", "rowid", "oid"};

// Only ASCII capitals are lowered; bytes of UTF-8 multibyte characters are all 0x80 or above and
// pass through unchanged, so 'É' and 'é' stay distinct.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Strips spaces and tabs from both ends only, for the parts of an index's field text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void CheckName(std::string_view name) {
  std::size_t characters = 0;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) ThrowInvalidName(std::string(name));
    // Counts UTF-8 lead bytes: "café" is five bytes but four characters, since the second byte of
    // 'é' is a continuation byte.
    if ((byte & 0xC0) != 0x80) ++characters;  // not a continuation byte
  }
  if (characters > kMaxNameLength) ThrowInvalidName(std::string(name));
}

void CheckTableName(std::string_view name) {
  CheckName(name);
  // The size test comes before substr, so names shorter than seven bytes pass; "SQLITE_x" is
  // refused like "sqlite_x".
  if (name.size() >= 7 && SameName(name.substr(0, 7), "sqlite_")) ThrowInvalidName(std::string(name));
}

bool SameName(std::string_view a, std::string_view b) {
  // Comparing byte sizes first is exact, because Fold maps each byte to exactly one byte.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

int TableSchema::FieldIndex(std::string_view fieldName) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (SameName(fields[i].name, fieldName)) return static_cast<int>(i);
  return -1;
}

const IndexDef* TableSchema::Primary() const {
  for (const auto& index : indexes)
    if (index.primary) return &index;
  return nullptr;
}

const IndexDef* TableSchema::FindIndex(std::string_view indexName) const {
  for (const auto& index : indexes)
    if (SameName(index.name, indexName)) return &index;
  return nullptr;
}

int TableSchema::CounterField() const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].attributes & dao::dbAutoIncrField) return static_cast<int>(i);
  return -1;
}

bool TableSchema::HasValidation() const {
  // The table's own rule is checked first; otherwise a non-empty rule on any field is enough.
  if (!validationRule.empty()) return true;
  for (const auto& field : fields)
    if (!field.validationRule.empty()) return true;
  return false;
}

std::string RowidName(const TableSchema& table) {
  // A table without rowids gets the empty name at once, whatever its fields are.
  if (!table.hasRowid) return {};
  for (const char* name : kRowidNames)
    if (table.FieldIndex(name) < 0) return name;
  // Reached only with all three names taken by fields: integerKeyField is preferred to the
  // counter, and the field's quoted name is used because its INTEGER PRIMARY KEY is the rowid.
  const int key = table.integerKeyField >= 0 ? table.integerKeyField : table.CounterField();
  return key >= 0 ? QuoteName(table.fields[static_cast<std::size_t>(key)].name) : std::string();
}

void CheckRowsAddressable(const TableSchema& table) {
  if (!RowidName(table).empty()) return;
  int last = -1;
  // last is the highest field position among the three names, so the error names the field defined
  // last; it stays -1 only when no field takes any of them, which with an empty RowidName means
  // the table has no rowid.
  for (const char* name : kRowidNames) last = std::max(last, table.FieldIndex(name));
  if (last < 0) Throw(dao::errNotSupported, "table " + table.name + " has no rowids");
  ThrowInvalidName(table.fields[static_cast<std::size_t>(last)].name,
                   "the rows of a table without a counter need one of _rowid_, rowid and oid free");
}

bool IsValidFieldType(std::int16_t type) { return (type >= dao::dbBoolean && type <= dao::dbMemo) || type == dao::dbGUID; }

VARTYPE VariantTypeOf(std::int16_t type) {
  switch (type) {
    case dao::dbBoolean: return VT_BOOL;
    case dao::dbByte: return VT_UI1;
    case dao::dbInteger: return VT_I2;
    case dao::dbLong: return VT_I4;
    case dao::dbCurrency: return VT_CY;
    case dao::dbSingle: return VT_R4;
    case dao::dbDouble: return VT_R8;
    case dao::dbDate: return VT_DATE;
    case dao::dbBinary:
    case dao::dbLongBinary: return VT_ARRAY | VT_UI1;
    default: return VT_BSTR;  // text, memo, GUID
  }
}


std::int32_t EffectiveAttributes(const FieldDef& field) {
  std::int32_t attributes = field.attributes;
  if (field.type == 0) return attributes;  // an index's field: dbDescending or nothing
  // With neither storage bit set, text and binary types get dbVariableField and every other type
  // dbFixedField; a bit already set is kept.
  if (!(attributes & (dao::dbFixedField | dao::dbVariableField)))
    attributes |= (IsTextType(field.type) || IsBinaryType(field.type)) ? dao::dbVariableField : dao::dbFixedField;
  // A counter's value is the engine's to give; every other can be changed.
  if (attributes & dao::dbAutoIncrField) return attributes & ~dao::dbUpdatableField;
  return attributes | dao::dbUpdatableField;
}

std::string SqlTypeOf(const FieldDef& field) {
  // The counter is the rowid; AUTOINCREMENT keeps the largest value it ever
  // gave in sqlite_sequence, so none is given twice.
  if (field.attributes & dao::dbAutoIncrField) return "INTEGER PRIMARY KEY AUTOINCREMENT";
  // The names are chosen for SQLite's affinity rules: "TINYINT" and "SMALLINT" give INTEGER,
  // "DOUBLE" gives REAL, "BOOLEAN", "MONEY", "DATETIME" and "GUID" give NUMERIC, "BLOB" gives
  // none.
  switch (field.type) {
    case dao::dbBoolean: return "BOOLEAN";
    case dao::dbByte: return "TINYINT";
    case dao::dbInteger: return "SMALLINT";
    case dao::dbLong: return "INTEGER";
    case dao::dbCurrency: return "MONEY";
    case dao::dbSingle: return "REAL";
    case dao::dbDouble: return "DOUBLE";
    case dao::dbDate: return "DATETIME";
    case dao::dbBinary:
    case dao::dbLongBinary: return "BLOB";
    // Text compares in DAO's general sort order (Collation.h).
    case dao::dbText: return "VARCHAR(" + std::to_string(EffectiveSize(field)) + ") COLLATE " + kTextCollation;
    case dao::dbMemo: return std::string("TEXT COLLATE ") + kTextCollation;
    case dao::dbGUID: return "GUID";
    default: return "";
  }
}

std::vector<IndexFieldDef> ParseIndexFields(std::string_view text) {
  std::vector<IndexFieldDef> fields;
  // Example: " a ; -b;;+ c" gives a ascending, b descending and c ascending; empty parts from
  // doubled or trailing semicolons are skipped, and without a sign a field is ascending.
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    std::string_view part = Trim(text.substr(0, end));
    // With no semicolon left, the rest was this last part and the loop ends after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (part.empty()) continue;
    IndexFieldDef field;
    if (part.front() == '-' || part.front() == '+') {
      field.descending = part.front() == '-';
      part = Trim(part.substr(1));
    }
    field.name = std::string(part);
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string FormatIndexFields(const std::vector<IndexFieldDef>& fields) {
  std::string text;
  for (const auto& field : fields) {
    if (!text.empty()) text += ';';
    // Every field gets an explicit sign, so {a, descending b} is written "+a;-b".
    text += field.descending ? "-" : "+";
    text += field.name;
  }
  return text;
}

}  // namespace engine
