// MSysDaoObjectProperties (CatalogTables.h): user-defined properties of every
// object, and the built-in ones of tables and fields that MSysDaoFields has
// no column for (dates, validation).
#include <ctime>

#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogTables.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

// Values of the Name column for the built-in rows, which are written with UserDefined 0;
// LoadTableProperties compares them with SameName.
constexpr const char* kDateCreated = "DateCreated";
constexpr const char* kLastUpdated = "LastUpdated";
constexpr const char* kValidationRule = "ValidationRule";
constexpr const char* kValidationText = "ValidationText";
constexpr const char* kValidateOnSet = "ValidateOnSet";

// Fills ?1 to ?3 as Kind (one character as text), Object and Part, the order every statement of
// this file uses except DropObjectProperties.
void BindOwner(Statement& statement, const PropertyOwner& owner) {
  statement.Bind(1, std::string_view(&owner.kind, 1));
  statement.Bind(2, owner.object);
  statement.Bind(3, owner.part);
}

Value TextValue(const std::string& text) {
  Value value;
  value.kind = Value::Kind::Text;
  value.bytes = text;
  return value;
}

Value RealValue(double real) {
  Value value;
  value.kind = Value::Kind::Real;
  value.real = real;
  return value;
}

}  // namespace

// Adds the local offset (tm_gmtoff) to the UTC seconds, so the day count follows local time: local
// midnight starting 1970-01-01 gives 0 / 86400 + 25569 = 25569, and noon that day gives 25569.5.
double NowAsDate() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = static_cast<double>(now.tv_sec + local.tm_gmtoff) + static_cast<double>(now.tv_nsec) / 1e9;
  return seconds / 86400.0 + 25569.0;  // 1970-01-01 is day 25569
}

bool Catalog::ObjectPropertiesExist() const {
  Statement query(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoObjectProperties'");
  return query.Step();
}

// Empty when the table was never made; only rows with UserDefined set are read, so the built-in
// ones SaveBuiltIn writes never appear here.
std::vector<StoredProperty> Catalog::UserProperties(const PropertyOwner& owner) const {
  std::vector<StoredProperty> properties;
  if (!ObjectPropertiesExist()) return properties;
  Statement query(db_,
                  "SELECT Name, Type, Value, DDL FROM MSysDaoObjectProperties WHERE Kind=?1 AND Object=?2 AND Part=?3 "
                  "AND UserDefined ORDER BY rowid");
  BindOwner(query, owner);
  while (query.Step()) {
    StoredProperty property;
    property.name = std::string(query.TextAt(0));
    property.type = static_cast<std::int16_t>(query.Int64(1));
    CopyValue(ViewOfColumn(query.get(), 2), &property.value);
    property.ddl = query.Int64(3) != 0;
    properties.push_back(std::move(property));
  }
  return properties;
}

void Catalog::SaveUserProperty(const PropertyOwner& owner, const StoredProperty& property) {
  BeforeChange();
  // Columns in table order: Kind, Object, Part, Name, Type, Value, UserDefined, DDL. On a clash of
  // the key, the existing row is updated in place and keeps its rowid, so a replaced property
  // keeps its place in UserProperties.
  Statement upsert(db_,
                   "INSERT INTO MSysDaoObjectProperties VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?7) "
                   "ON CONFLICT(Kind, Object, Part, Name) DO UPDATE SET Type=excluded.Type, Value=excluded.Value, "
                   "DDL=excluded.DDL");
  BindOwner(upsert, owner);
  upsert.Bind(4, property.name);
  upsert.Bind(5, std::int64_t{property.type});
  BindValue(upsert.get(), 6, property.value);
  upsert.Bind(7, std::int64_t{property.ddl});
  upsert.Run();
}

// Deleting a name the object does not have changes nothing and raises no error.
void Catalog::DropUserProperty(const PropertyOwner& owner, std::string_view name) {
  BeforeChange();
  Statement drop(db_, "DELETE FROM MSysDaoObjectProperties WHERE Kind=?1 AND Object=?2 AND Part=?3 AND Name=?4");
  BindOwner(drop, owner);
  drop.Bind(4, name);
  drop.Run();
}

// Makes no tables itself, so callers must already have run BeforeChange (UpdateTableRule does).
// With keep false only ?1 to ?4 exist in the DELETE, which is why type and value are bound only
// when keeping.
void Catalog::SaveBuiltIn(const PropertyOwner& owner, std::string_view name, std::int16_t type, const Value& value,
                          bool keep) {
  // INSERT OR REPLACE marks the row as built-in (UserDefined 0) and not DDL.
  Statement save(db_, keep ? "INSERT OR REPLACE INTO MSysDaoObjectProperties VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, 0)"
                           : "DELETE FROM MSysDaoObjectProperties WHERE Kind=?1 AND Object=?2 AND Part=?3 AND Name=?4");
  BindOwner(save, owner);
  save.Bind(4, name);
  if (keep) {
    save.Bind(5, std::int64_t{type});
    BindValue(save.get(), 6, value);
  }
  save.Run();
}

// Binds its own parameters because its WHERE orders them Object, Kind, Part, unlike BindOwner.
void Catalog::DropObjectProperties(char kind, std::string_view object, std::string_view part) {
  if (!ObjectPropertiesExist()) return;
  // A table's fields and indexes go with it.
  const bool wholeTable = kind == 'T' && part.empty();
  // For a whole table only ?1 is bound: the rows of the table, its fields and its indexes go,
  // while a query or relation of the same name keeps its rows.
  Statement drop(db_, wholeTable ? "DELETE FROM MSysDaoObjectProperties WHERE Kind IN ('T', 'F', 'I') AND Object=?1"
                                 : "DELETE FROM MSysDaoObjectProperties WHERE Object=?1 AND Kind=?2 AND Part=?3");
  drop.Bind(1, object);
  if (!wholeTable) {
    drop.Bind(2, std::string_view(&kind, 1));
    drop.Bind(3, part);
  }
  drop.Run();
}

// Only the table's own rows and its fields' rows are read; anything the file does not have leaves
// the schema's value as it was.
void Catalog::LoadTableProperties(TableSchema& table) const {
  if (!ObjectPropertiesExist()) return;
  Statement query(db_,
                  "SELECT Kind, Part, Name, Value FROM MSysDaoObjectProperties WHERE Object=?1 AND Kind IN ('T', 'F') "
                  "AND NOT UserDefined");
  query.Bind(1, table.name);
  while (query.Step()) {
    const std::string_view name = query.TextAt(2);
    if (query.TextAt(0) == "T") {
      if (SameName(name, kDateCreated)) table.dateCreated = query.Double(3);
      if (SameName(name, kLastUpdated)) table.lastUpdated = query.Double(3);
      if (SameName(name, kValidationRule)) table.validationRule = std::string(query.TextAt(3));
      if (SameName(name, kValidationText)) table.validationText = std::string(query.TextAt(3));
      continue;
    }
    const int position = table.FieldIndex(query.TextAt(1));
    // A row for a field the table no longer has is skipped rather than failing.
    if (position < 0) continue;
    FieldDef& field = table.fields[static_cast<std::size_t>(position)];
    if (SameName(name, kValidationRule)) field.validationRule = std::string(query.TextAt(3));
    if (SameName(name, kValidationText)) field.validationText = std::string(query.TextAt(3));
    if (SameName(name, kValidateOnSet)) field.validateOnSet = query.Int64(3) != 0;
  }
}

// An empty rule or text, or a false ValidateOnSet, removes its row, so on load a missing row
// leaves the field as it was; true is kept as the integer 1.
void Catalog::SaveFieldProperties(std::string_view table, const FieldDef& field) {
  const PropertyOwner owner{'F', std::string(table), field.name};
  SaveBuiltIn(owner, kValidationRule, dao::dbMemo, TextValue(field.validationRule), !field.validationRule.empty());
  SaveBuiltIn(owner, kValidationText, dao::dbText, TextValue(field.validationText), !field.validationText.empty());
  Value onSet;
  onSet.kind = Value::Kind::Integer;
  onSet.integer = 1;
  SaveBuiltIn(owner, kValidateOnSet, dao::dbBoolean, onSet, field.validateOnSet);
}

void Catalog::UpdateTableRule(const TableSchema& table) {
  BeforeChange();
  const PropertyOwner owner{'T', table.name, {}};
  SaveBuiltIn(owner, kValidationRule, dao::dbMemo, TextValue(table.validationRule), !table.validationRule.empty());
  SaveBuiltIn(owner, kValidationText, dao::dbText, TextValue(table.validationText), !table.validationText.empty());
  // The rule change counts as a change of the table, so LastUpdated moves to now.
  TouchTable(table.name);
}

void Catalog::TouchTable(std::string_view table) {
  SaveBuiltIn({'T', std::string(table), {}}, kLastUpdated, dao::dbDate, RealValue(NowAsDate()), true);
}

// One now serves both dates, so a new table with both at 0 gets equal DateCreated and LastUpdated;
// with DateCreated 0 and LastUpdated 45000.25, only DateCreated becomes now.
void Catalog::SaveTableDates(const TableSchema& table) {
  const double now = NowAsDate();
  const PropertyOwner owner{'T', table.name, {}};
  SaveBuiltIn(owner, kDateCreated, dao::dbDate, RealValue(table.dateCreated ? table.dateCreated : now), true);
  SaveBuiltIn(owner, kLastUpdated, dao::dbDate, RealValue(table.lastUpdated ? table.lastUpdated : now), true);
}

}  // namespace engine
