#include "engine/session/WholeFile.h"

#include "engine/sql/FieldRules.h"
#include "engine/sql/Functions.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabaseFormat.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FileAccess.h"

namespace engine {

void UseEngineFunctions(sqlite3* db) {
  sql::SetUpConnection(db);
  sql::RegisterFieldRules(db);
}

WholeFile::WholeFile(const std::string& name) : path_(ExistingDatabasePath(name)) {
  RefuseUnrecognizedFormat(path_);
  RefuseForeignCompanions(path_);
  const FileAccess access = ChooseFileAccess(path_, false);
  readOnly_ = access.readOnly;
  connection_ = Connection(access.name, access.flags | SQLITE_OPEN_NOMUTEX);
  UseEngineFunctions(connection_.get());
  if (readOnly_) return;
  // Set before the first read, the exclusive mode keeps every lock it takes
  // until the connection closes; an empty exclusive transaction takes the
  // lock and writes nothing.
  connection_.Exec("PRAGMA locking_mode=EXCLUSIVE");
  try {
    connection_.Exec("BEGIN EXCLUSIVE");
    connection_.Exec("COMMIT");
  } catch (const DaoException& failure) {
    if (failure.Number() == kErrRecordLocked || failure.Number() == dao::errFileInUse)
      Throw(kErrDatabaseInUse, path_.file);
    throw;
  }
}

}  // namespace engine
