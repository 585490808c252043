#include "engine/com/SnapshotRecordset.h"

#include <memory>
#include <utility>

#include "engine/com/DatabaseObject.h"
#include "engine/com/RecordsetObject.h"
#include "engine/cursor/ResultFields.h"
#include "engine/cursor/SnapshotCursor.h"

namespace engine {

Ref<RecordsetObject> OpenSnapshot(DatabaseObject* database, std::string name, std::string_view sqliteSelect,
                                  const std::vector<Value>& parameters, bool forwardOnly) {
  DatabaseFile& file = database->File();
  Statement statement = file.Prepare(sqliteSelect);
  if (!sqlite3_stmt_readonly(statement.get()))
    Throw(dao::errInvalidOperation, "a snapshot reads the rows of a SELECT, and this statement writes");
  TableSchema fields;
  fields.name = std::move(name);
  // Before the cursor reads: the definitions make the connection's readers
  // give their reads up.
  fields.fields = ResultFields(file, statement.get());
  auto cursor = std::make_unique<SnapshotCursor>(file, std::move(statement), parameters, forwardOnly);
  const bool any = cursor->First();
  for (std::size_t i = 0; i < fields.fields.size(); ++i)
    TypeByValue(fields.fields[i], any ? cursor->Column(static_cast<int>(i)) : ValueView());
  return Make<RecordsetObject>(database, std::move(fields), std::move(cursor));
}

}  // namespace engine
