#include "engine/session/FileLinkModule.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "engine/session/RowRules.h"
#include "engine/session/WholeFile.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabaseFormat.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FileAccess.h"
#include "engine/storage/LinkRegistry.h"
#include "engine/storage/ModuleCalls.h"
#include "engine/storage/Schema.h"
#include "engine/storage/SourceSavepoints.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// How long the other file's connection waits for another's lock on it.
constexpr int kLockWaitMilliseconds = 2000;
// Statements of finished reads kept per shape, for the next ones.
constexpr std::size_t kIdleStatements = 4;

LinkRegistry<FileLinkDefinition>& Registry() {
  static LinkRegistry<FileLinkDefinition> registry;
  return registry;
}

// The other file, opened as OpenDatabase opens one, its password checked.
Connection OpenLinkedFile(const std::string& file, const SecretText& password) {
  DatabasePath path;
  try {
    path = ExistingDatabasePath(file);
  } catch (const DaoException& failure) {
    if (failure.Number() == dao::errFileNotFound) throw DaoException(dao::errFileNotFound, {}, file);
    throw;
  }
  RefuseUnrecognizedFormat(path);
  RefuseForeignCompanions(path);
  const FileAccess access = ChooseFileAccess(path, false);
  Connection connection(access.name, access.flags | SQLITE_OPEN_NOMUTEX);
  sqlite3* db = connection.get();
  sqlite3_busy_timeout(db, kLockWaitMilliseconds);
  UseEngineFunctions(db);
  if (const std::optional<std::string> hash = Catalog(db).PasswordHash(); hash && !VerifySecret(*hash, password))
    Throw(kErrInvalidPassword, file + " opens only with its password (\";PWD=...\" in the link's connect text)");
  if (!access.readOnly) {
    connection.Exec("PRAGMA journal_mode=WAL");
    connection.Exec("PRAGMA synchronous=NORMAL");
  }
  return connection;
}

[[noreturn]] void ThrowNoSourceTable(std::string_view table, const std::string& file) {
  Throw(dao::errObjectNotFound, "no table '" + std::string(table) + "' in " + file);
}

// The other file as the linked tables of one SQLite connection share it
// (one file name, one password): one connection, so that the workspace's
// transaction over several of its tables is one transaction of the other
// file's (two connections would wait on each other's write lock).
struct SharedFile {
  sqlite3* db = nullptr;  // the linking connection
  std::string file;
  SecretText password;
  Connection connection;  // made at the first use
  bool joined = false;    // the linking connection's transaction wrote here (xBegin)
  SourceSavepoints savepoints;
  std::vector<std::string> ruled;  // source tables whose rules' triggers are made
};

std::shared_ptr<SharedFile> SharedFileFor(sqlite3* linkingDb, const FileLinkDefinition& link) {
  static SharedSources<SharedFile> files;
  return files.For(
      linkingDb,
      [&](const SharedFile& file) { return file.file == link.file && file.password.View() == link.password.View(); },
      [&] {
        auto file = std::make_shared<SharedFile>();
        file->file = link.file;
        file->password = link.password.Copy();
        return file;
      });
}

// A linked table in one SQLite connection.
struct FileTable : sqlite3_vtab {
  std::string id;  // the link's, forgotten when the table is dropped
  std::shared_ptr<const FileLinkDefinition> link;
  const LinkingConnection* linking = nullptr;
  std::shared_ptr<SharedFile> shared;  // before the statements, which it outlives
  bool ready = false;      // the table's own part of the opening is done
  std::string source;      // the source table's quoted name
  std::string columnList;  // the columns' quoted names, comma-separated
  int rowidColumn = -1;    // the source's INTEGER PRIMARY KEY, which is its rowid
  std::map<std::string, std::vector<Statement>> idle;  // reads' statements by shape
  Statement insert, update, remove;

  const std::vector<LinkedColumn>& Columns() const { return link->columns; }
  Connection& Other() { return shared->connection; }

  sqlite3* Db() {
    if (!shared->connection) shared->connection = OpenLinkedFile(link->file, link->password);
    if (!ready) Open(shared->connection);
    return shared->connection.get();
  }

  void Open(Connection& opened) {
    {
      Statement exists(opened.get(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
      exists.Bind(1, link->sourceTable);
      if (!exists.Step()) ThrowNoSourceTable(link->sourceTable, link->file);
      Statement keys(opened.get(), "SELECT name, type FROM pragma_table_info(?1) WHERE pk > 0");
      keys.Bind(1, link->sourceTable);
      int count = 0;
      std::string key;
      while (keys.Step()) {
        ++count;
        if (sqlite3_stricmp(std::string(keys.TextAt(1)).c_str(), "INTEGER") == 0) key = std::string(keys.TextAt(0));
      }
      rowidColumn = -1;
      if (count == 1 && !key.empty())
        for (std::size_t i = 0; i < Columns().size(); ++i)
          if (SameName(Columns()[i].name, key)) rowidColumn = static_cast<int>(i);
    }
    // The other file's rules that the engine, not SQLite's schema, holds
    // (Required, AllowZeroLength, sizes, validation): the connection's own
    // triggers check every row it writes, made once per source table.
    std::vector<std::string>& ruled = shared->ruled;
    if (std::none_of(ruled.begin(), ruled.end(), [&](const std::string& name) { return SameName(name, link->sourceTable); })) {
      ruled.push_back(link->sourceTable);
      if (const std::optional<TableSchema> schema = Catalog(opened.get()).LoadTable(link->sourceTable))
        for (const std::string& trigger : RowRules::LinkTriggersSql(*schema)) opened.Exec(trigger);
    }
    source = QuoteName(link->sourceTable);
    columnList.clear();
    for (const LinkedColumn& column : Columns()) {
      if (!columnList.empty()) columnList += ", ";
      AppendQuotedName(&columnList, column.name);
    }
    ready = true;
  }
};

struct FileCursor : sqlite3_vtab_cursor {
  Statement statement;
  std::string shape;
  bool atEnd = true;

  FileTable& Table() const { return *static_cast<FileTable*>(pVtab); }
};

int Connect(sqlite3* db, void* linking, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  if (argc < 4) {
    *error = sqlite3_mprintf("a linked table needs its link's id");
    return SQLITE_ERROR;
  }
  std::shared_ptr<const FileLinkDefinition> link = Registry().Find(ModuleArgument(argv[3]));
  if (!link) {
    *error = sqlite3_mprintf("%s%u:the link of %s is not open", std::string(kRaisedMark).c_str(),
                             static_cast<unsigned>(dao::errInvalidOperation), argv[2]);
    return SQLITE_ERROR;
  }
  try {
    std::string declaration = "CREATE TABLE x(";
    for (std::size_t i = 0; i < link->columns.size(); ++i) {
      if (i) declaration += ", ";
      AppendQuotedName(&declaration, link->columns[i].name);
      declaration += ' ';
      declaration += link->columns[i].declared;
    }
    declaration += ')';
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) {
      *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
      return rc;
    }
    auto table = std::make_unique<FileTable>();
    table->id = ModuleArgument(argv[3]);
    table->shared = SharedFileFor(db, *link);
    table->link = std::move(link);
    table->linking = static_cast<const LinkingConnection*>(linking);
    *out = table.release();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  delete static_cast<FileTable*>(vtab);
  return SQLITE_OK;
}

// Dropping the table forgets its link; the other file's table is never touched.
int Destroy(sqlite3_vtab* vtab) {
  ForgetFileLink(static_cast<FileTable*>(vtab)->id);
  return Disconnect(vtab);
}

// Equality on the rowid ("r") or on a column (its number) goes to the other
// file; the shape names the statement that sends it.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  std::string shape;
  int arguments = 0;
  bool unique = false;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    const bool rowid = constraint.iColumn < 0;
    if (rowid && unique) continue;
    info->aConstraintUsage[i].argvIndex = ++arguments;
    info->aConstraintUsage[i].omit = rowid ? 1 : 0;
    if (!shape.empty()) shape += ',';
    shape += rowid ? "r" : std::to_string(constraint.iColumn);
    unique = unique || rowid;
  }
  if (unique) {
    info->estimatedCost = 10;
    info->estimatedRows = 1;
    info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
  } else if (arguments > 0) {
    info->estimatedCost = 1000;
    info->estimatedRows = 10;
  } else {
    info->estimatedCost = 1e6;
    info->estimatedRows = 100000;
  }
  if (!shape.empty()) {
    info->idxStr = sqlite3_mprintf("%s", shape.c_str());
    if (!info->idxStr) return SQLITE_NOMEM;
    info->needToFreeIdxStr = 1;
  }
  return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  try {
    *out = new FileCursor();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// The cursor's statement goes back to its table for the next read.
void Release(FileCursor& cursor) {
  if (!cursor.statement) return;
  cursor.statement.Reset();
  auto& idle = cursor.Table().idle[cursor.shape];
  if (idle.size() < kIdleStatements) idle.push_back(std::move(cursor.statement));
  cursor.statement = Statement();
}

int Close(sqlite3_vtab_cursor* base) {
  auto* cursor = static_cast<FileCursor*>(base);
  Release(*cursor);
  delete cursor;
  return SQLITE_OK;
}

std::string SelectOfShape(FileTable& table, std::string_view shape) {
  std::string sql = "SELECT rowid, " + table.columnList + " FROM " + table.source;
  int number = 0;
  while (!shape.empty()) {
    const std::size_t comma = shape.find(',');
    const std::string_view part = shape.substr(0, comma);
    shape = comma == std::string_view::npos ? std::string_view() : shape.substr(comma + 1);
    sql += number == 0 ? " WHERE " : " AND ";
    if (part == "r") {
      sql += "rowid";
    } else {
      const auto column = static_cast<std::size_t>(std::stoul(std::string(part)));
      AppendQuotedName(&sql, table.Columns().at(column).name);
    }
    sql += " = " + Parameter(static_cast<std::size_t>(++number));
  }
  return sql;
}

int Filter(sqlite3_vtab_cursor* base, int, const char* idxStr, int argc, sqlite3_value** argv) {
  auto* cursor = static_cast<FileCursor*>(base);
  FileTable& table = cursor->Table();
  return GuardedModuleCall(&table, [&] {
    Release(*cursor);
    cursor->atEnd = true;
    cursor->shape = idxStr ? idxStr : "";
    table.Db();
    auto& idle = table.idle[cursor->shape];
    if (!idle.empty()) {
      cursor->statement = std::move(idle.back());
      idle.pop_back();
    } else {
      cursor->statement = Statement(table.Db(), SelectOfShape(table, cursor->shape));
    }
    for (int i = 0; i < argc; ++i) cursor->statement.BindValue(i + 1, argv[i]);
    cursor->atEnd = !cursor->statement.Step();
    if (cursor->atEnd) Release(*cursor);
    return SQLITE_OK;
  });
}

int Next(sqlite3_vtab_cursor* base) {
  auto* cursor = static_cast<FileCursor*>(base);
  return GuardedModuleCall(cursor->pVtab, [&] {
    cursor->atEnd = !cursor->statement.Step();
    if (cursor->atEnd) Release(*cursor);
    return SQLITE_OK;
  });
}

int Eof(sqlite3_vtab_cursor* base) { return static_cast<FileCursor*>(base)->atEnd ? 1 : 0; }

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const auto* cursor = static_cast<FileCursor*>(base);
  sqlite3_result_value(context, sqlite3_column_value(cursor->statement.get(), column + 1));
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = static_cast<FileCursor*>(base)->statement.Int64(0);
  return SQLITE_OK;
}

// Binds the row's values (argv[2...]) from index 1; the rowid given stands
// for the source's INTEGER PRIMARY KEY when that is Null.
void BindRow(FileTable& table, Statement& statement, sqlite3_value** argv) {
  for (std::size_t i = 0; i < table.Columns().size(); ++i) {
    sqlite3_value* value = argv[i + 2];
    if (static_cast<int>(i) == table.rowidColumn && sqlite3_value_type(value) == SQLITE_NULL) value = argv[1];
    statement.BindValue(static_cast<int>(i + 1), value);
  }
}

void RunOnce(Statement& statement) {
  statement.Run();
  statement.Reset();
}

int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    sqlite3* db = table.Db();
    const std::size_t count = table.Columns().size();
    const bool keyed = table.rowidColumn >= 0;
    if (argc == 1) {
      if (!table.remove) table.remove = Statement(db, "DELETE FROM " + table.source + " WHERE rowid = ?1");
      table.remove.BindValue(1, argv[0]);
      RunOnce(table.remove);
      return SQLITE_OK;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      // Without an INTEGER PRIMARY KEY the rowid is given apart (Null: the
      // other file picks it).
      if (!table.insert) {
        std::string marks;
        for (std::size_t i = 0; i < count; ++i) marks += (i ? ", " : "") + Parameter(i + 1);
        table.insert = keyed ? Statement(db, "INSERT INTO " + table.source + " (" + table.columnList + ") VALUES (" +
                                                 marks + ")")
                             : Statement(db, "INSERT INTO " + table.source + " (" + table.columnList +
                                                 ", rowid) VALUES (" + marks + ", " + Parameter(count + 1) + ")");
      }
      BindRow(table, table.insert, argv);
      if (!keyed) table.insert.BindValue(static_cast<int>(count + 1), argv[1]);
      RunOnce(table.insert);
      *rowid = sqlite3_last_insert_rowid(db);
      return SQLITE_OK;
    }
    if (!table.update) {
      std::string sets;
      for (std::size_t i = 0; i < count; ++i) {
        if (i) sets += ", ";
        AppendQuotedName(&sets, table.Columns()[i].name);
        sets += " = " + Parameter(i + 1);
      }
      if (!keyed) sets += ", rowid = " + Parameter(count + 2);
      table.update = Statement(db, "UPDATE " + table.source + " SET " + sets + " WHERE rowid = " + Parameter(count + 1));
    }
    BindRow(table, table.update, argv);
    table.update.BindValue(static_cast<int>(count + 1), argv[0]);
    if (!keyed) table.update.BindValue(static_cast<int>(count + 2), argv[1]);
    RunOnce(table.update);
    return SQLITE_OK;
  });
}

int Begin(sqlite3_vtab* vtab) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    table.Db();
    SharedFile& shared = *table.shared;
    if (shared.joined) return SQLITE_OK;  // another table of the file's began it
    // Outside the workspace's transaction the other file commits each write
    // (or, in a savepoint of the linking connection, the savepoint's).
    if (table.linking->InExplicitTransaction()) shared.connection.Exec("BEGIN IMMEDIATE");
    shared.joined = true;
    shared.savepoints.Clear();
    return SQLITE_OK;
  });
}

int End(sqlite3_vtab* vtab, bool commit) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    SharedFile& shared = *table.shared;
    shared.savepoints.Clear();
    if (!shared.joined) return SQLITE_OK;
    shared.joined = false;
    if (!sqlite3_get_autocommit(shared.connection.get())) shared.connection.Exec(commit ? "COMMIT" : "ROLLBACK");
    return SQLITE_OK;
  });
}

// The other file commits in SQLite's first phase, whose failure fails the
// linking connection's commit (and rolls it back), so that it reaches the
// caller: SQLite ignores what its second phase (xCommit) answers.
int Sync(sqlite3_vtab* vtab) { return End(vtab, true); }
int Commit(sqlite3_vtab* vtab) { return End(vtab, true); }
int Rollback(sqlite3_vtab* vtab) { return End(vtab, false); }

// SQLite asks each of the file's tables in the transaction; the savepoint is
// made once.
int Savepoint(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    SharedFile& shared = *table.shared;
    if (!shared.joined || shared.savepoints.Has(level)) return SQLITE_OK;
    shared.connection.Exec("SAVEPOINT " + SourceSavepoints::Name(level));
    shared.savepoints.Opened(level);
    return SQLITE_OK;
  });
}

int ReleaseSavepoint(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    SharedFile& shared = *table.shared;
    if (const std::optional<int> first = shared.savepoints.Release(level))
      shared.connection.Exec("RELEASE SAVEPOINT " + SourceSavepoints::Name(*first));
    return SQLITE_OK;
  });
}

int RollbackTo(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<FileTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    SharedFile& shared = *table.shared;
    const std::optional<SourceSavepoints::Rollback> step = shared.savepoints.RollbackTo(level);
    if (!step) return SQLITE_OK;
    shared.connection.Exec("ROLLBACK TO SAVEPOINT " + SourceSavepoints::Name(step->savepoint));
    if (step->release) shared.connection.Exec("RELEASE SAVEPOINT " + SourceSavepoints::Name(step->savepoint));
    return SQLITE_OK;
  });
}

int Rename(sqlite3_vtab*, const char*) { return SQLITE_OK; }

const sqlite3_module kModule = {
    /* iVersion */ 2,
    /* xCreate */ Connect,
    /* xConnect */ Connect,
    /* xBestIndex */ BestIndex,
    /* xDisconnect */ Disconnect,
    /* xDestroy */ Destroy,
    /* xOpen */ Open,
    /* xClose */ Close,
    /* xFilter */ Filter,
    /* xNext */ Next,
    /* xEof */ Eof,
    /* xColumn */ Column,
    /* xRowid */ Rowid,
    /* xUpdate */ Update,
    /* xBegin */ Begin,
    /* xSync */ Sync,
    /* xCommit */ Commit,
    /* xRollback */ Rollback,
    /* xFindFunction */ nullptr,
    /* xRename */ Rename,
    /* xSavepoint */ Savepoint,
    /* xRelease */ ReleaseSavepoint,
    /* xRollbackTo */ RollbackTo,
    /* xShadowName */ nullptr,
};

}  // namespace

void RegisterFileLinkModule(sqlite3* db, const LinkingConnection& linking) {
  // The module's aux pointer is given back non-const; the module only reads.
  void* aux = const_cast<LinkingConnection*>(&linking);
  const int rc = sqlite3_create_module_v2(db, std::string(kFileLinkModule).c_str(), &kModule, aux, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
}

std::string KeepFileLink(FileLinkDefinition link) { return Registry().Keep(std::move(link), "file"); }

void ForgetFileLink(std::string_view id) { Registry().Forget(id); }

std::string FileLinkTableSql(std::string_view table, std::string_view id, std::string_view sourceTable) {
  return "CREATE VIRTUAL TABLE temp." + QuoteName(table) + " USING " + std::string(kFileLinkModule) + "(" +
         TextLiteral(id) + ", " + TextLiteral(sourceTable) + ")";
}

FileLinkDefinition FileLinkOfTable(sqlite3* db, std::string_view table) {
  FileLinkDefinition copy;
  const std::string id = LinkIdOfTable(db, table, kFileLinkModule);
  if (id.empty()) return copy;
  if (const std::shared_ptr<const FileLinkDefinition> link = Registry().Find(id)) {
    copy.file = link->file;
    copy.password = link->password.Copy();
    copy.sourceTable = link->sourceTable;
    copy.columns = link->columns;
  }
  return copy;
}

std::vector<LinkedColumn> DescribeFileSource(const std::string& file, const SecretText& password,
                                             std::string_view sourceTable) {
  Connection connection = OpenLinkedFile(file, password);
  const std::optional<TableSchema> table = Catalog(connection.get()).LoadTable(sourceTable);
  if (!table || table->fields.empty()) ThrowNoSourceTable(sourceTable, file);
  std::vector<LinkedColumn> columns;
  for (const FieldDef& field : table->fields) {
    for (const char c : field.name)
      if (static_cast<unsigned char>(c) < 0x20) ThrowInvalidName(field.name, "a linked field's name");
    // The counter is the source's rowid, given by the other file.
    const bool counter = (field.attributes & dao::dbAutoIncrField) != 0;
    columns.push_back({field.name, counter ? std::string("INTEGER") : SqlTypeOf(field)});
  }
  return columns;
}

std::string LinkedColumnsText(const std::vector<LinkedColumn>& columns) {
  std::string text;
  for (const LinkedColumn& column : columns) text += column.declared + '\t' + column.name + '\n';
  return text;
}

std::vector<LinkedColumn> LinkedColumnsFromText(std::string_view text) {
  std::vector<LinkedColumn> columns;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    columns.push_back({std::string(line.substr(tab + 1)), std::string(line.substr(0, tab))});
  }
  return columns;
}

}  // namespace engine
