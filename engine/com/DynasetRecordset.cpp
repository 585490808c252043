#include "engine/com/DynasetRecordset.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/com/DatabaseObject.h"
#include "engine/com/RecordsetObject.h"
#include "engine/cursor/DynasetCursor.h"
#include "engine/cursor/Keyset.h"
#include "engine/cursor/ResultFields.h"
#include "engine/sql/Keyset.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// The unquoted name the rowid goes by in DAO SQL over the table.
std::string RowidColumn(const TableSchema& table) {
  for (const char* name : {"_rowid_", "rowid", "oid"})
    if (table.FieldIndex(name) < 0) return name;
  const int key = table.integerKeyField >= 0 ? table.integerKeyField : table.CounterField();
  return key >= 0 ? table.fields[static_cast<std::size_t>(key)].name : std::string();
}

// The walks over a table's rows in rowid order (DynasetCursor::EnableStreams).
struct Walks {
  Statement forward, backward;
  std::vector<Value> parameters;
  int keySlot = 0;
};

// The recordset over keys and row (its values bound in rowParameters; the
// key's slot keySlot). keys: the keys statement, read whole now for a
// dynaset; for a snapshot the keys with their rows (the key, then row's
// columns), read as it moves (its values bound in keyParameters).
Ref<RecordsetObject> Open(DatabaseObject* database, std::string name, const TableSchema& table, Statement keys,
                          std::vector<Value> keyParameters, Statement row, std::vector<Value> rowParameters,
                          int keySlot, long options, bool snapshot, Walks* walks) {
  DatabaseFile& file = database->File();
  TableSchema fields;
  fields.name = std::move(name);
  // Before the keys are read: the definitions make the connection's
  // readers give their reads up.
  fields.fields = ResultFields(file, row.get());
  std::vector<int> baseField;
  bool same = fields.fields.size() == table.fields.size();
  sqlite3_stmt* statement = row.get();
  for (int column = 0; column < static_cast<int>(fields.fields.size()); ++column) {
    const char* from = sqlite3_column_table_name(statement, column);
    const char* origin = sqlite3_column_origin_name(statement, column);
    const int field = from && origin && SameName(from, table.name) ? table.FieldIndex(origin) : -1;
    baseField.push_back(field);
    same = same && field == column;
    TypeByValue(fields.fields[static_cast<std::size_t>(column)], ValueView());
  }
  if (same) baseField.clear();
  Statement anchor;
  if (snapshot) {
    // The read the keys and every row come from, held from before the keys
    // are read (a statement of one row, stepped once and left there).
    file.Settle();
    anchor = file.Prepare("SELECT max(" + RowidName(table) + ") FROM " + QuoteName(table.name));
    file.BeginRead();
    anchor.Step();
  }
  auto keyset = std::make_shared<Keyset>((options & dao::dbAppendOnly) != 0 || snapshot ? Keyset()
                                                                                         : Keyset::Read(keys));
  auto cursor = std::make_unique<DynasetCursor>(file, std::move(keyset), std::move(row), std::move(rowParameters),
                                                keySlot, BaseRowSql(table));
  if (walks)
    cursor->EnableStreams(std::move(walks->forward), std::move(walks->backward), std::move(walks->parameters),
                          walks->keySlot);
  if (snapshot) cursor->Freeze(std::move(anchor), std::move(keys), std::move(keyParameters));
  const bool readOnly = database->ReadOnly() || (options & dao::dbReadOnly) != 0;
  return Make<RecordsetObject>(database, std::move(fields), table, std::move(baseField), std::move(cursor), readOnly);
}

// Whether some unique index of table has all its fields among columns.
bool UniqueOver(const TableSchema& table, const std::vector<std::string>& columns) {
  for (const IndexDef& index : table.indexes) {
    if (!index.unique && !index.primary) continue;
    bool covered = !index.fields.empty();
    for (const IndexFieldDef& field : index.fields) {
      bool found = false;
      for (const std::string& column : columns) found = found || SameName(column, field.name);
      covered = covered && found;
    }
    if (covered) return true;
  }
  return false;
}

// Of a join of two tables, the side each of whose rows is one row of the
// join: the one whose partner is joined on a unique key of the partner's.
std::optional<sql::KeysetSource> ManySide(DatabaseFile& file, const sql::Statement& tree) {
  const std::optional<sql::JoinSource> join = sql::JoinSourceOf(tree);
  if (!join) return std::nullopt;
  const TableSchema* left = file.Table(join->left.table);
  if (!left) return std::nullopt;
  const TableSchema leftTable = *left;  // the next lookup may drop the cached one
  const TableSchema* right = file.Table(join->right.table);
  if (!right) return std::nullopt;
  std::vector<std::string> leftColumns, rightColumns;
  for (const auto& [l, r] : join->columns) {
    leftColumns.push_back(l);
    rightColumns.push_back(r);
  }
  if (UniqueOver(*right, rightColumns)) return join->left;
  if (UniqueOver(leftTable, leftColumns)) return join->right;
  return std::nullopt;
}

}  // namespace

std::string BaseRowSql(const TableSchema& table) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteName(table.fields[i].name);
  }
  return sql + " FROM " + QuoteName(table.name) + " WHERE " + RowidName(table) + " = ?1";
}

std::string KeyOrder(const TableSchema& table) {
  std::string order;
  if (const IndexDef* primary = table.Primary()) {
    for (const IndexFieldDef& field : primary->fields)
      order += (order.empty() ? "" : ", ") + QuoteName(field.name) + (field.descending ? " DESC" : "");
  } else if (const std::string rowid = RowidName(table); !rowid.empty()) {
    order = rowid;
  }
  return order;
}

Ref<RecordsetObject> OpenTableDynaset(DatabaseObject* database, const TableSchema& table, long options,
                                      bool snapshot) {
  DatabaseFile& file = database->File();
  CheckRowsAddressable(table);
  const std::string rowid = RowidName(table);
  const std::string order = KeyOrder(table);
  // A snapshot's keys come with their rows (DynasetCursor::Freeze).
  Statement keys = file.Prepare("SELECT " + rowid + (snapshot ? ", *" : "") + " FROM " + QuoteName(table.name) +
                                (order.empty() ? "" : " ORDER BY " + order));
  Statement row = file.Prepare("SELECT * FROM " + QuoteName(table.name) + " WHERE " + rowid + " = ?1");
  const std::string walk = "SELECT " + rowid + ", * FROM " + QuoteName(table.name) + " WHERE " + rowid;
  Walks walks{file.Prepare(walk + " >= ?1 ORDER BY " + rowid), file.Prepare(walk + " <= ?1 ORDER BY " + rowid + " DESC"),
              {}, 1};
  return Open(database, table.name, table, std::move(keys), {}, std::move(row), {}, 1, options, snapshot, &walks);
}

Ref<RecordsetObject> OpenSqlDynaset(DatabaseObject* database, const std::string& name, const UserSql& statement,
                                    const UserSql::Arguments& arguments, long options, bool snapshot) {
  DatabaseFile& file = database->File();
  std::optional<sql::KeysetSource> source = sql::KeysetSourceOf(statement.Tree());
  if (!source) source = ManySide(file, statement.Tree());
  if (!source) return nullptr;
  const TableSchema* found = file.Table(source->table);
  if (!found) return nullptr;
  const TableSchema table = *found;
  const std::string rowid = RowidColumn(table);
  if (rowid.empty()) return nullptr;
  std::vector<Value> keyParameters;
  Statement keys = statement.PrepareVariant(
      file,
      [&](sql::Statement& tree) {
        if (snapshot)
          sql::MakeKeyedRowsQuery(tree, source->qualifier, rowid);
        else
          sql::MakeKeysQuery(tree, source->qualifier, rowid);
      },
      "", arguments, &keyParameters);
  // The key's slot follows every parameter the statement may use.
  const int keySlot = static_cast<int>(statement.Parameters().size()) + 1;
  std::string tail = " WHERE " + QuoteName(source->qualifier) + "." + QuoteName(rowid) + " = ?" + std::to_string(keySlot);
  std::vector<Value> rowParameters;
  Statement row = statement.PrepareVariant(file, [](sql::Statement& tree) { sql::MakeRowQuery(tree); }, tail,
                                           arguments, &rowParameters);
  // One table's rows (not a join's): walks as well.
  std::optional<Walks> walks;
  if (sql::KeysetSourceOf(statement.Tree())) {
    std::string key = QuoteName(source->qualifier);
    key.append(".").append(QuoteName(rowid));
    const auto walkQuery = [&](sql::Statement& tree) { sql::MakeWalkQuery(tree, source->qualifier, rowid); };
    const auto range = [&](const char* comparison, const char* order) {
      std::string where = " WHERE ";
      where.append(key).append(comparison).append("?").append(std::to_string(keySlot));
      return where.append(" ORDER BY ").append(key).append(order);
    };
    walks.emplace();
    walks->forward = statement.PrepareVariant(file, walkQuery, range(" >= ", ""), arguments, &walks->parameters);
    std::vector<Value> backwardParameters;
    walks->backward =
        statement.PrepareVariant(file, walkQuery, range(" <= ", " DESC"), arguments, &backwardParameters);
    // Both are bound to the same values: the forward walk's copies are the
    // ones kept, so the backward one is bound to them again.
    for (std::size_t i = 0; i < walks->parameters.size(); ++i)
      BindValue(walks->backward.get(), static_cast<int>(i + 1), walks->parameters[i]);
    walks->keySlot = keySlot;
  }
  return Open(database, name, table, std::move(keys), std::move(keyParameters), std::move(row),
              std::move(rowParameters), keySlot, options, snapshot, walks ? &*walks : nullptr);
}

}  // namespace engine
