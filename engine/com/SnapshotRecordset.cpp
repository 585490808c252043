/*
 * Funnels all three entry points into Open. Open refuses a statement that writes, takes the field
 * definitions from the statement, and wraps the statement in a SnapshotCursor that is moved to its
 * first row. Each field's type is then settled from a given DAO type or from that first row's
 * value. The entry points differ only in where the statement comes from, whether parameters are
 * bound, and whether the cursor recycles the statement when it closes.
 */
#include "engine/com/SnapshotRecordset.h"

#include <memory>
#include <utility>

#include "engine/com/DatabaseObject.h"
#include "engine/com/RecordsetObject.h"
#include "engine/cursor/ResultFields.h"
#include "engine/cursor/SnapshotCursor.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

namespace {

Ref<RecordsetObject> Open(DatabaseObject* database, std::string name, Statement statement,
                          std::vector<Value> parameters, bool forwardOnly, bool userSql, SHORT type,
                          const std::vector<SHORT>& types = {}) {
  DatabaseFile& file = database->File();
  // sqlite3_stmt_readonly is false for an INSERT, UPDATE, DELETE or definition, so such text
  // cannot open as a recordset.
  if (!sqlite3_stmt_readonly(statement.get()))
    Throw(dao::errInvalidOperation, "a snapshot reads the rows of a SELECT, and this statement writes");
  TableSchema fields;
  fields.name = std::move(name);
  // Before the cursor reads: the definitions make the connection's readers
  // give their reads up.
  fields.fields = ResultFields(file, statement.get());
  auto cursor = std::make_unique<SnapshotCursor>(file, std::move(statement), std::move(parameters), forwardOnly);
  // Only a caller's prepared statement is recycled; the engine's own and held-row statements are
  // not.
  if (userSql) cursor->RecycleOnClose();
  const bool any = cursor->First();
  // A type given in types is set first, then TypeByValue sees the first row's value for that
  // column. With no rows, it gets an empty ValueView.
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    if (i < types.size()) fields.fields[i].type = types[i];
    TypeByValue(fields.fields[i], any ? cursor->Column(static_cast<int>(i)) : ValueView());
  }
  return Make<RecordsetObject>(database, std::move(fields), std::move(cursor), type);
}

}  // namespace

Ref<RecordsetObject> OpenSnapshot(DatabaseObject* database, std::string name, std::string_view sqliteSelect,
                                  const std::vector<Value>& parameters, bool forwardOnly) {
  // The parameters are copied here, since this overload takes them by const reference.
  Statement statement = database->File().Prepare(sqliteSelect);
  return Open(database, std::move(name), std::move(statement), parameters, forwardOnly, false,
              static_cast<SHORT>(forwardOnly ? dao::dbOpenForwardOnly : dao::dbOpenSnapshot));
}

Ref<RecordsetObject> OpenSnapshot(DatabaseObject* database, std::string name, Statement prepared,
                                  std::vector<Value> parameters, bool forwardOnly, SHORT type) {
  return Open(database, std::move(name), std::move(prepared), std::move(parameters), forwardOnly, true, type);
}

// Held rows have no parameters to bind, so an empty list is passed.
Ref<RecordsetObject> OpenHeldRows(DatabaseObject* database, std::string name, Statement rows, bool forwardOnly,
                                  const std::vector<SHORT>& types) {
  return Open(database, std::move(name), std::move(rows), {}, forwardOnly, false,
              static_cast<SHORT>(forwardOnly ? dao::dbOpenForwardOnly : dao::dbOpenSnapshot), types);
}

}  // namespace engine
