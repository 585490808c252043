/*
 * Serves linked ODBC tables to SQLite through a virtual-table module. When SQLite connects a
 * table, the module looks up the link kept in the process-wide registry under the table's id,
 * declares the link's stored columns and attaches to the source that every table of that SQLite
 * connection with the same connect text shares. Cursors run SELECTs on that shared ODBC
 * connection, taking prepared statements from their table's idle lists and handing them back when
 * a walk ends. Update binds SQLite's values into INSERT, UPDATE and DELETE statements prepared
 * once per table. SQLite's transaction and savepoint callbacks drive the shared source, and its
 * savepoint record lets each savepoint be opened or ended once, however many of its tables are
 * asked.
 */
#include "engine/odbc/OdbcTableModule.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/odbc/OdbcFailure.h"
#include "engine/storage/Errors.h"
#include "engine/storage/LinkRegistry.h"
#include "engine/storage/ModuleCalls.h"
#include "engine/storage/SourceSavepoints.h"
#include "engine/storage/Sqlite.h"

namespace engine::odbc {
namespace {

// A function-local static, built on first use and shared by every SQLite connection in the
// process; Connect finds links here by the id given in CREATE VIRTUAL TABLE.
LinkRegistry<LinkDefinition>& Registry() {
  static LinkRegistry<LinkDefinition> registry;
  return registry;
}

// One source (one connect text) as the linked tables of one SQLite
// connection share it: one ODBC connection, so that a transaction over
// several of its tables is one transaction of the source's, and the
// savepoints open on it.
struct SharedSource {
  sqlite3* db = nullptr;
  SecretText connect;
  std::unique_ptr<OdbcConnection> connection;  // made at the first use
  SourceSavepoints savepoints;

  OdbcConnection& Connection() {
    // The ODBC connection opens lazily, so connecting the virtual table never reaches the server;
    // a failure to connect surfaces at the first read or write instead.
    if (!connection) connection = std::make_unique<OdbcConnection>(connect);
    return *connection;
  }
};

// The source of connect that db's linked tables share (made when none is).
std::shared_ptr<SharedSource> SourceFor(sqlite3* db, const SecretText& connect) {
  // Sources are grouped per SQLite connection; two connections with the same connect text get
  // separate sources and so separate ODBC connections and transactions.
  static SharedSources<SharedSource> sources;
  return sources.For(
      db, [&](const SharedSource& source) { return source.connect.View() == connect.View(); },
      [&] {
        auto source = std::make_shared<SharedSource>();
        // The source keeps its own copy of the connect text, so it lives on after the link that
        // supplied it is forgotten.
        source->connect = connect.Copy();
        return source;
      });
}

// A linked table in one SQLite connection.
struct LinkedTable : sqlite3_vtab {
  std::string id;  // the link's, forgotten when the table is dropped
  std::shared_ptr<const LinkDefinition> link;
  std::string name;  // the table's name in SQLite
  // Before the statements, which it outlives.
  std::shared_ptr<SharedSource> shared;
  OdbcConnection* connection = nullptr;  // the shared one, once made
  std::string columnList;  // the source's quoted column names, comma-separated
  std::string source;      // the source table's quoted name
  // Statements of finished walks, for the next ones.
  std::vector<std::unique_ptr<OdbcStatement>> idleScans, idleSeeks;
  std::unique_ptr<OdbcStatement> insert, insertNoKey, lastKey, update, remove;
  std::vector<Cell> values;  // the written row's values, bound

  // Besides opening the shared connection, this fills columnList and source with the driver's
  // quoting, so any code that reads those two fields must call Connection first.
  OdbcConnection& Connection() {
    if (!connection) {
      connection = &shared->Connection();
      std::string quoted;
      for (const SourceColumn& column : link->shape.columns) {
        if (!quoted.empty()) quoted += ", ";
        quoted += connection->Quoted(column.name);
      }
      columnList = std::move(quoted);
      source = connection->Quoted(link->sourceTable);
    }
    return *connection;
  }
  const std::vector<SourceColumn>& Columns() const { return link->shape.columns; }
  int Key() const { return link->shape.key; }
  // Only meaningful when Key() is zero or more; every caller reaches it on a path where the key
  // exists.
  std::string KeyName() { return Connection().Quoted(Columns()[static_cast<std::size_t>(Key())].name); }
  std::unique_ptr<OdbcStatement> Prepare(std::string sql) {
    return std::make_unique<OdbcStatement>(Connection(), std::move(sql));
  }
};

struct LinkCursor : sqlite3_vtab_cursor {
  std::unique_ptr<OdbcStatement> statement;
  // Whether the current walk looks up one key value; it also picks which idle list receives the
  // statement back.
  bool seek = false;
  bool atEnd = true;
  // Counts fetched rows from 1 and serves as the rowid when the table has no key.
  sqlite3_int64 rowNumber = 0;
  std::vector<Cell> row;
  // Holds the bound key value of a seek, so it must outlive the statement's execution.
  Cell key;

  LinkedTable& Table() const { return *static_cast<LinkedTable*>(pVtab); }
};

// Copies a SQLite value into the cell that a statement later binds. Null only sets the null flag
// and leaves kind and contents as they were.
void CellOf(sqlite3_value* value, Cell& cell) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: cell.null = true; return;
    case SQLITE_INTEGER:
      cell.kind = ValueKind::Integer;
      cell.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      cell.kind = ValueKind::Real;
      cell.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT: {
      cell.kind = ValueKind::Text;
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // The length comes from sqlite3_value_bytes after sqlite3_value_text, so it counts the UTF-8
      // bytes just produced, embedded zeros included.
      cell.bytes.assign(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    }
    default: {
      cell.kind = ValueKind::Blob;
      const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
      // A zero-length blob can come back as a null pointer, so an empty literal stands in to keep
      // assign away from a null source.
      cell.bytes.assign(data ? data : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    }
  }
  cell.null = false;
}

// argv holds the module name, the database name and the table name, followed by the module
// arguments; argv[3], the first argument, is the link's id.
int Connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  if (argc < 4) {
    *error = sqlite3_mprintf("a linked table needs its link's id");
    return SQLITE_ERROR;
  }
  std::shared_ptr<const LinkDefinition> link = Registry().Find(ModuleArgument(argv[3]));
  if (!link) {
    *error = sqlite3_mprintf("%s%u:the link of %s is not open", std::string(kRaisedMark).c_str(),
                             static_cast<unsigned>(dao::errInvalidOperation), argv[2]);
    return SQLITE_ERROR;
  }
  try {
    // sqlite3_declare_vtab ignores the table name in the declaration, so a fixed x is enough; the
    // column types come from the link's stored shape.
    std::string declaration = "CREATE TABLE x(";
    bool first = true;
    for (const SourceColumn& column : link->shape.columns) {
      if (!first) declaration += ", ";
      first = false;
      AppendQuotedName(&declaration, column.name);
      declaration += ' ';
      declaration += DeclaredTypeOf(column);
    }
    declaration += ')';
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) {
      *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
      return rc;
    }
    auto table = std::make_unique<LinkedTable>();
    table->id = ModuleArgument(argv[3]);
    // SourceFor must run before link is moved on the next line, because it reads link->connect.
    table->shared = SourceFor(db, link->connect);
    table->link = std::move(link);
    table->name = argv[2];
    *out = table.release();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// Shared by disconnect and destroy; deleting the table frees its statements before the shared
// source it holds, which follows from the order of the fields.
int Disconnect(sqlite3_vtab* vtab) {
  delete static_cast<LinkedTable*>(vtab);
  return SQLITE_OK;
}

// Dropping the table forgets its link; the source's table is never touched.
int Destroy(sqlite3_vtab* vtab) {
  ForgetLink(static_cast<LinkedTable*>(vtab)->id);
  return Disconnect(vtab);
}

// Offers a one-row seek for the first usable equality on the key column or on the rowid (iColumn
// -1). For example, WHERE key = 5 gives idxNum 1 with the value as Filter's only argument. A table
// without a key always gets the full scan.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  const int key = static_cast<LinkedTable*>(vtab)->Key();
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (key < 0 || !constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (constraint.iColumn != -1 && constraint.iColumn != key) continue;
    info->aConstraintUsage[i].argvIndex = 1;
    // omit tells SQLite not to check the equality again, because the source's WHERE already
    // applies it.
    info->aConstraintUsage[i].omit = 1;
    info->idxNum = 1;
    info->estimatedCost = 10;
    info->estimatedRows = 1;
    info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    return SQLITE_OK;
  }
  info->idxNum = 0;
  // The high cost makes SQLite prefer the seek whenever another plan can supply the key.
  info->estimatedCost = 1e6;
  info->estimatedRows = 100000;
  return SQLITE_OK;
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  try {
    auto cursor = std::make_unique<LinkCursor>();
    const auto& columns = static_cast<LinkedTable*>(vtab)->Columns();
    cursor->row.resize(columns.size());
    // Each cell starts with its column's kind, which Column reads to choose the SQLite result
    // type.
    for (std::size_t i = 0; i < columns.size(); ++i) cursor->row[i].kind = columns[i].kind;
    *out = cursor.release();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// The cursor's statement goes back to its table for the next walk.
void Release(LinkCursor& cursor) {
  if (!cursor.statement) return;
  cursor.statement->Close();
  auto& idle = cursor.seek ? cursor.Table().idleSeeks : cursor.Table().idleScans;
  // At most four statements per kind wait idle. A statement beyond that is dropped by the reset
  // below, which destroys it; after a move, the reset changes nothing.
  if (idle.size() < 4) idle.push_back(std::move(cursor.statement));
  cursor.statement.reset();
}

int Close(sqlite3_vtab_cursor* base) {
  auto* cursor = static_cast<LinkCursor*>(base);
  Release(*cursor);
  delete cursor;
  return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
  auto* cursor = static_cast<LinkCursor*>(base);
  // Reached only after a fetch succeeded, because Eof reports the end first and a finished walk
  // has already released its statement.
  return GuardedModuleCall(cursor->pVtab, [&] {
    if (cursor->statement->Fetch(cursor->row)) {
      ++cursor->rowNumber;
    } else {
      cursor->atEnd = true;
      Release(*cursor);
    }
    return SQLITE_OK;
  });
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
  auto* cursor = static_cast<LinkCursor*>(base);
  LinkedTable& table = cursor->Table();
  return GuardedModuleCall(&table, [&] {
    // A cursor filtered again, such as the inner side of a join, first hands back the statement of
    // its previous walk.
    Release(*cursor);
    cursor->seek = idxNum == 1 && argc == 1;
    cursor->rowNumber = 0;
    cursor->atEnd = true;
    if (cursor->seek) {
      // A key that is no whole number finds nothing.
      const int type = sqlite3_value_numeric_type(argv[0]);
      if (type != SQLITE_INTEGER) {
        if (type != SQLITE_FLOAT) return SQLITE_OK;
        const double value = sqlite3_value_double(argv[0]);
        if (value != static_cast<double>(static_cast<sqlite3_int64>(value))) return SQLITE_OK;
      }
      cursor->key.kind = ValueKind::Integer;
      cursor->key.null = false;
      cursor->key.integer = sqlite3_value_int64(argv[0]);
    }
    auto& idle = cursor->seek ? table.idleSeeks : table.idleScans;
    if (!idle.empty()) {
      cursor->statement = std::move(idle.back());
      idle.pop_back();
    } else {
      // Called for its side effect: it fills columnList and source before they are read just
      // below.
      table.Connection();
      std::string sql = "SELECT " + table.columnList + " FROM " + table.source;
      if (cursor->seek) sql += " WHERE " + table.KeyName() + " = ?";
      cursor->statement = table.Prepare(std::move(sql));
    }
    if (cursor->seek)
      cursor->statement->Bind(1, cursor->key, table.Columns()[static_cast<std::size_t>(table.Key())].sqlType);
    // A reused statement has been closed and is executed again with the new binding, so a seek's
    // new key replaces the last one.
    cursor->statement->Execute();
    cursor->atEnd = false;
    if (cursor->statement->Fetch(cursor->row)) {
      cursor->rowNumber = 1;
    } else {
      cursor->atEnd = true;
      Release(*cursor);
    }
    return SQLITE_OK;
  });
}

int Eof(sqlite3_vtab_cursor* base) { return static_cast<LinkCursor*>(base)->atEnd ? 1 : 0; }

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const Cell& cell = static_cast<LinkCursor*>(base)->row[static_cast<std::size_t>(column)];
  // The context's result starts as SQL NULL, so returning without setting anything yields NULL.
  if (cell.null) return SQLITE_OK;  // the result is Null unless set
  switch (cell.kind) {
    case ValueKind::Integer: sqlite3_result_int64(context, cell.integer); break;
    case ValueKind::Real:
    // Dates are carried as doubles, the same representation as reals, so SQLite receives a plain
    // floating-point number for them.
    case ValueKind::Date: sqlite3_result_double(context, cell.real); break;
    case ValueKind::Text:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, because the next fetch overwrites this row's
      // buffers.
      sqlite3_result_text(context, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_TRANSIENT);
      break;
    case ValueKind::Blob:
      sqlite3_result_blob(context, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_TRANSIENT);
      break;
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  const auto* cursor = static_cast<LinkCursor*>(base);
  const int key = cursor->Table().Key();
  *rowid = key < 0 ? cursor->rowNumber : cursor->row[static_cast<std::size_t>(key)].integer;
  return SQLITE_OK;
}

// A new row without its key: the source gives it. PostgreSQL says it with
// RETURNING, SQLite with last_insert_rowid(); other sources need the key.
sqlite3_int64 InsertWithoutKey(LinkedTable& table) {
  OdbcConnection& connection = table.Connection();
  const std::string& product = connection.Product();
  // The product name, matched by substring, picks how the new key is read back; any other product
  // refuses a keyless insert with 3146.
  const bool postgres = product.find("PostgreSQL") != std::string::npos;
  const bool sqlite = product.find("SQLite") != std::string::npos;
  if (!postgres && !sqlite) ThrowOdbcFailure("a new row of " + table.name + " needs a value for its key");
  const auto key = static_cast<std::size_t>(table.Key());
  if (!table.insertNoKey) {
    std::string names, marks;
    for (std::size_t i = 0; i < table.Columns().size(); ++i) {
      // The key column is left out of both lists, so the source assigns it; for columns a, id and
      // b with id as the key, this gives (a, b) VALUES (?, ?).
      if (i == key) continue;
      if (!names.empty()) {
        names += ", ";
        marks += ", ";
      }
      names += connection.Quoted(table.Columns()[i].name);
      marks += '?';
    }
    std::string sql = "INSERT INTO " + table.source + " (" + names + ") VALUES (" + marks + ")";
    if (postgres) sql += " RETURNING " + table.KeyName();
    table.insertNoKey = table.Prepare(std::move(sql));
  }
  int number = 0;
  for (std::size_t i = 0; i < table.Columns().size(); ++i)
    if (i != key) table.insertNoKey->Bind(++number, table.values[i], table.Columns()[i].sqlType);
  table.insertNoKey->Execute();
  std::vector<Cell> given(1);
  given[0].kind = ValueKind::Integer;
  OdbcStatement* reader = table.insertNoKey.get();
  if (sqlite) {
    // last_insert_rowid() runs on the same ODBC connection as the insert, which is what makes it
    // report that insert's row.
    if (!table.lastKey) table.lastKey = table.Prepare("SELECT last_insert_rowid()");
    table.lastKey->Execute();
    reader = table.lastKey.get();
  }
  // A missing row or a Null key counts as no key, and the reader is closed before the throw so
  // that it can be reused.
  const bool read = reader->Fetch(given) && !given[0].null;
  reader->Close();
  if (!read) ThrowOdbcFailure("the source gave no key for the new row of " + table.name);
  return given[0].integer;
}

int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    // Every write to a keyless table is refused here, before any statement is prepared.
    if (table.Key() < 0) ThrowOdbcReadOnly(table.name);
    OdbcConnection& connection = table.Connection();
    const auto& columns = table.Columns();
    const auto key = static_cast<std::size_t>(table.Key());
    const short keyType = columns[key].sqlType;
    // The extra last cell holds the old key for the WHERE of DELETE and UPDATE, kept apart from
    // the new row's values.
    table.values.resize(columns.size() + 1);
    Cell& where = table.values.back();
    // SQLite calls with one argument, the old rowid, to delete. For an insert or update it passes
    // the old rowid (Null on insert), the new rowid, then one value per column.
    if (argc == 1) {
      if (!table.remove) table.remove = table.Prepare("DELETE FROM " + table.source + " WHERE " + table.KeyName() + " = ?");
      CellOf(argv[0], where);
      table.remove->Bind(1, where, keyType);
      table.remove->Execute();
      table.remove->Close();
      return SQLITE_OK;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) CellOf(argv[i + 2], table.values[i]);
    // The rowid given stands for the key when the key's column is Null.
    if (table.values[key].null && sqlite3_value_type(argv[1]) != SQLITE_NULL) CellOf(argv[1], table.values[key]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      if (table.values[key].null) {
        *rowid = InsertWithoutKey(table);
        return SQLITE_OK;
      }
      if (!table.insert) {
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) marks += i ? ", ?" : "?";
        table.insert = table.Prepare("INSERT INTO " + table.source + " (" + table.columnList + ") VALUES (" + marks + ")");
      }
      for (std::size_t i = 0; i < columns.size(); ++i)
        table.insert->Bind(static_cast<int>(i + 1), table.values[i], columns[i].sqlType);
      table.insert->Execute();
      table.insert->Close();
      *rowid = table.values[key].kind == ValueKind::Integer ? table.values[key].integer
                                                             : static_cast<sqlite3_int64>(table.values[key].real);
      return SQLITE_OK;
    }
    if (!table.update) {
      std::string sets;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sets += ", ";
        sets += connection.Quoted(columns[i].name) + " = ?";
      }
      table.update = table.Prepare("UPDATE " + table.source + " SET " + sets + " WHERE " + table.KeyName() + " = ?");
    }
    // The WHERE uses the old rowid, so an update that changes the key still finds the row, while
    // the new key is set through its column's value.
    CellOf(argv[0], where);
    for (std::size_t i = 0; i < columns.size(); ++i)
      table.update->Bind(static_cast<int>(i + 1), table.values[i], columns[i].sqlType);
    table.update->Bind(static_cast<int>(columns.size() + 1), where, keyType);
    table.update->Execute();
    table.update->Close();
    return SQLITE_OK;
  });
}

// The source's transaction begins with the first of its tables that SQLite
// writes to in one of its own; the others join it.
int Begin(sqlite3_vtab* vtab) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    OdbcConnection& connection = table.Connection();
    // Only the first table to begin opens the source's transaction; the savepoints are cleared
    // then, so that none left from a previous transaction counts as open.
    if (!connection.InTransaction()) {
      table.shared->savepoints.Clear();
      connection.Begin();
    }
    return SQLITE_OK;
  });
}

int End(sqlite3_vtab* vtab, bool commit) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    table.shared->savepoints.Clear();
    // A table that never opened the connection has nothing to end, even though it clears the
    // shared savepoint record.
    if (table.connection) table.connection->End(commit);
    return SQLITE_OK;
  });
}

// The source commits in SQLite's first phase, whose failure fails SQLite's
// commit (and rolls it back), so that a commit the source refuses reaches
// the caller: SQLite ignores what its second phase (xCommit) answers.
int Sync(sqlite3_vtab* vtab) { return End(vtab, true); }
// Runs after Sync has already ended the source's transaction with a commit.
int Commit(sqlite3_vtab* vtab) { return End(vtab, true); }
int Rollback(sqlite3_vtab* vtab) { return End(vtab, false); }

// SQLite asks each table of a source in the transaction; the source's
// savepoint is made once.
int Savepoint(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    SourceSavepoints& savepoints = table.shared->savepoints;
    // Nothing happens when this table has not yet opened the connection, when the source has no
    // transaction, or when another table of the source already made this level's savepoint.
    if (!table.connection || !table.connection->InTransaction() || savepoints.Has(level)) return SQLITE_OK;
    table.connection->Execute("SAVEPOINT " + SourceSavepoints::Name(level));
    savepoints.Opened(level);
    return SQLITE_OK;
  });
}

int ReleaseSavepoint(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    // A level is released on the source only when the shared record returns one; otherwise the
    // call does nothing on the source.
    if (const std::optional<int> first = table.shared->savepoints.Release(level))
      table.connection->Execute("RELEASE SAVEPOINT " + SourceSavepoints::Name(*first));
    return SQLITE_OK;
  });
}

int RollbackTo(sqlite3_vtab* vtab, int level) {
  auto& table = *static_cast<LinkedTable*>(vtab);
  return GuardedModuleCall(&table, [&] {
    const std::optional<SourceSavepoints::Rollback> step = table.shared->savepoints.RollbackTo(level);
    if (!step) return SQLITE_OK;
    table.connection->Execute("ROLLBACK TO SAVEPOINT " + SourceSavepoints::Name(step->savepoint));
    // After rolling back to it, the savepoint is also released when the shared record asks for
    // that.
    if (step->release) table.connection->Execute("RELEASE SAVEPOINT " + SourceSavepoints::Name(step->savepoint));
    return SQLITE_OK;
  });
}

// Renaming changes only SQLite's name; the link's id and the source table stay as they were.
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

void RegisterOdbcModule(sqlite3* db) {
  // Failure throws the SQLite error; the module has no client data and no destructor.
  const int rc = sqlite3_create_module_v2(db, std::string(kOdbcModule).c_str(), &kModule, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
}

std::string KeepLink(LinkDefinition link) { return Registry().Keep(std::move(link), "link"); }

void ForgetLink(std::string_view id) { Registry().Forget(id); }

SecretText ConnectOfTable(sqlite3* db, std::string_view table) {
  const std::string id = LinkIdOfTable(db, table, kOdbcModule);
  // An empty id, or an id whose link was forgotten, gives an empty connect text.
  const std::shared_ptr<const LinkDefinition> link = id.empty() ? nullptr : Registry().Find(id);
  return link ? link->connect.Copy() : SecretText();
}

std::string LinkTableSql(std::string_view table, std::string_view id, std::string_view sourceTable) {
  // Only the id and the source table's name go into the SQL, so the connect text never enters the
  // schema.
  return "CREATE VIRTUAL TABLE temp." + QuoteName(table) + " USING " + std::string(kOdbcModule) + "(" +
         TextLiteral(id) + ", " + TextLiteral(sourceTable) + ")";
}

SourceShape DescribeSource(const SecretText& connect, std::string_view sourceTable) {
  // The connection is separate from any shared source and closes when this returns.
  OdbcConnection connection(connect);
  return connection.Describe(sourceTable);
}

}  // namespace engine::odbc
