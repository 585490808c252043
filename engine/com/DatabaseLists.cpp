// The old members that list a database's tables and a table's fields as a
// snapshot (ListTables, ListFields), with the columns older DAO gave them.
// The rows are the catalogue's, bound as values into one SELECT of VALUES.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/RecordsetObject.h"
#include "engine/com/SnapshotRecordset.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace engine {
namespace {

constexpr int kTableType = 1;  // ListTables' TableType of a table
constexpr int kQueryType = 5;  // ... and of a stored query

Value Integer(std::int64_t number) {
  Value value;
  value.kind = Value::Kind::Integer;
  value.integer = number;
  return value;
}

Value TextValue(std::string text) {
  Value value;
  value.kind = Value::Kind::Text;
  value.bytes = std::move(text);
  return value;
}

// SELECT the columns FROM rows of values, every value a parameter.
Ref<RecordsetObject> ListOf(DatabaseObject* database, const std::string& name, const std::vector<std::string>& columns,
                            std::vector<Value> values) {
  const std::size_t width = columns.size();
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < width; ++i) {
    if (i) sql += ", ";
    // SQLite names the columns of a VALUES list column1, column2 and so on. Each column is renamed
    // here to its DAO column.
    sql += "column";
    sql += std::to_string(i + 1);
    sql += " AS ";
    sql += QuoteName(columns[i]);
  }
  sql += " FROM (VALUES ";
  // Callers push exactly width values per row, so this is the row count. With no rows, one row of
  // NULLs is still written because VALUES needs a row. The closing "WHERE 0" then drops that row,
  // which leaves an empty snapshot that still has the right columns.
  const std::size_t rows = values.size() / width;
  for (std::size_t row = 0; row < std::max<std::size_t>(rows, 1); ++row) {
    sql += row ? ", (" : "(";
    for (std::size_t i = 0; i < width; ++i) {
      if (i) sql += ", ";
      if (rows) {
        sql += '?';
        // Parameters are numbered from 1 across all rows. With width 3, row 1's second value is
        // ?5, which matches values[4].
        sql += std::to_string(row * width + i + 1);
      } else {
        sql += "NULL";
      }
    }
    sql += ")";
  }
  sql += rows ? ")" : ") WHERE 0";
  // The last argument asks for a scrollable snapshot, not a forward-only one.
  return OpenSnapshot(database, name, sql, values, false);
}

}  // namespace

HRESULT DatabaseObject::ListTables(dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    Catalog& catalog = File().GetCatalog();
    std::vector<Value> values;
    // Tables come first, then stored queries. Each is three values in the column order Name,
    // TableType, Attributes, and Attributes is always 0 here.
    for (const auto& table : catalog.TableNames()) {
      values.push_back(TextValue(table));
      values.push_back(Integer(kTableType));
      values.push_back(Integer(0));
    }
    for (const auto& query : catalog.QueryNames()) {
      values.push_back(TextValue(query));
      values.push_back(Integer(kQueryType));
      values.push_back(Integer(0));
    }
    *pprst = ListOf(this, "ListTables", {"Name", "TableType", "Attributes"}, std::move(values)).Detach();
  });
}

HRESULT DatabaseObject::ListFields(BSTR Name, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    const std::string table = Text(Name);
    const TableSchema* schema = File().Table(table);
    // An unknown table name fails before any SQL is built.
    if (!schema) Throw(dao::errInputTableNotFound, table);
    std::vector<Value> values;
    // Each field adds six values in the column order given below. SourceTable takes the name as
    // the schema stores it, not as the caller spelled it.
    for (const auto& field : schema->fields) {
      values.push_back(TextValue(field.name));
      values.push_back(Integer(field.type));
      values.push_back(Integer(EffectiveSize(field)));
      values.push_back(Integer(EffectiveAttributes(field)));
      values.push_back(TextValue(schema->name));
      values.push_back(TextValue(field.name));
    }
    *pprst = ListOf(this, "ListFields", {"Name", "Type", "Size", "Attributes", "SourceTable", "SourceField"},
                    std::move(values))
                 .Detach();
  });
}

}  // namespace engine
