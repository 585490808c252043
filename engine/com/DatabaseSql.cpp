// The database's members for DAO SQL (SqlCalls.h): Execute, recordsets on
// SQL, the shape of a statement.
#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/DynasetRecordset.h"
#include "engine/com/LinkedTables.h"
#include "engine/com/OdbcDatabase.h"
#include "engine/com/RecordsetObject.h"
#include "engine/com/SnapshotRecordset.h"
#include "engine/com/SqlDefinitions.h"
#include "engine/cursor/ResultFields.h"
#include "engine/replication/Replica.h"
#include "engine/session/RowRules.h"
#include "engine/session/UserSql.h"
#include "engine/sql/Shape.h"
#include "engine/sql/StoredQueries.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"

namespace engine {
namespace {

UserSql::Arguments ToArguments(const std::vector<SqlArgument>& arguments) {
  UserSql::Arguments bound;
  bound.reserve(arguments.size());
  for (const auto& argument : arguments) bound.emplace_back(argument.name, argument.value);
  return bound;
}

// OpenRecordset's source is SQL when it begins as a statement that gives
// rows does; otherwise it names a table or query (3078 when none).
bool LooksLikeSql(std::string_view source) {
  std::size_t at = 0;
  while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
  if (at < source.size() && source[at] == '(') return true;
  std::size_t end = at;
  while (end < source.size() && std::isalpha(static_cast<unsigned char>(source[end]))) ++end;
  const std::string_view word = source.substr(at, end - at);
  return SameName(word, "SELECT") || SameName(word, "PARAMETERS") || SameName(word, "TRANSFORM");
}

constexpr std::size_t kReadSqlKept = 16;

}  // namespace

UserSql& DatabaseObject::ReadUserSql(const std::string& text) {
  DatabaseFile& file = File();
  const std::uint64_t generation = file.CurrentSchemaGeneration();
  for (auto it = readSql_.begin(); it != readSql_.end(); ++it) {
    if (it->generation != generation || it->text != text) continue;
    std::rotate(readSql_.begin(), it, it + 1);
    return *readSql_.front().sql;
  }
  // A stored query's name runs its SQL (Execute "Query1").
  Catalog& catalog = file.GetCatalog();
  const std::optional<StoredQuery> stored = catalog.LoadQuery(text);
  auto sql = std::make_unique<UserSql>(stored ? stored->sql : text);
  sql::ExpandStoredQueries(sql->Tree(), [&catalog](std::string_view name) -> std::optional<std::string> {
    if (auto query = catalog.LoadQuery(name)) return std::move(query->sql);
    return std::nullopt;
  });
  if (readSql_.size() >= kReadSqlKept) readSql_.pop_back();
  readSql_.insert(readSql_.begin(), ReadSql{text, generation, std::move(sql)});
  return *readSql_.front().sql;
}

long DatabaseObject::ExecuteSql(const std::string& text, long options, const std::vector<SqlArgument>& arguments) {
  DatabaseFile& file = File();
  recordsAffected_ = 0;
  UserSql& statement = ReadUserSql(text);
  const sql::Statement& tree = statement.Tree();
  if (sql::ReturnsRecords(tree)) Throw(dao::errExecuteSelect, text);
  if (readOnly_) Throw(dao::errReadOnly, name_);
  if (sql::IsDefinition(tree)) {
    RunDefinition(*this, tree);
    return 0;
  }
  // Without dbFailOnError the rows that can be changed are, and the others
  // are left as they were, as DAO does; with it, the first failure undoes
  // the whole statement and is reported.
  const bool failOnError = (options & dao::dbFailOnError) != 0;
  // The rules of the fields that recordsets check, for the rows the
  // statement writes (RowRules.h).
  std::string triggerRules;
  std::vector<sql::FieldRule> updateRules;
  std::string counterColumn, counterValue, counterRowValue;
  if (const auto written = sql::RowsWritten(tree)) {
    // A linked table's rows are the source's, which holds its own rules
    // (and SQLite has no triggers on virtual tables).
    if (const TableSchema* table = file.Table(written->table); table && !IsLinked(*table)) {
      if (written->update) {
        updateRules = RowRules::UpdateRules(*table, written->columns);
        triggerRules = RowRules::UpdateTriggerSql(*table, written->columns, !failOnError);
      } else {
        triggerRules = RowRules::TriggerSql(*table, !failOnError);
        // A replicated table's counter is picked at random, as for rows
        // that recordsets add.
        if (table->CounterField() >= 0 && replication::Tracked(file.GetCatalog().Db(), table->name)) {
          counterColumn = table->fields[static_cast<std::size_t>(table->CounterField())].name;
          counterValue = replication::RandomCounterSql(QuoteName(table->name));
          counterRowValue = replication::kRandomCounterRowSql;
        }
      }
    }
  }
  statement.Prepare(file, !failOnError, std::move(updateRules), counterColumn, counterValue, counterRowValue);
  Statement& prepared = statement.Bind(ToArguments(arguments));
  long changed = 0;
  const auto run = [&] {
    RowRules::Guard guard(file, triggerRules);
    try {
      prepared.Run();
    } catch (const DaoException& failure) {
      if (auto broken = RowRules::Broken(failure)) throw *broken;
      throw;
    }
    changed = static_cast<long>(sqlite3_changes64(sqlite3_db_handle(prepared.get())));
    prepared.Reset();
    guard.Release();
  };
  if (sql::QueryTypeOf(tree) == dao::dbQMakeTable) {
    file.ChangeSchema([&](Catalog&) { run(); });
  } else {
    file.ChangeRows(run);
  }
  recordsAffected_ = changed;
  return changed;
}

Ref<RecordsetObject> DatabaseObject::OpenSqlRecordset(const std::string& name, const std::string& text, long type,
                                                      long options, const std::vector<SqlArgument>& arguments) {
  DatabaseFile& file = File();
  UserSql& statement = ReadUserSql(text);
  if (!sql::ReturnsRecords(statement.Tree())) Throw(kErrCannotOpenActionQuery, text);
  // A table-type recordset is a table's alone.
  if (type == dao::dbOpenTable) Throw(dao::errInvalidArgument, "a table-type recordset opens a table, not a query");
  if (type != dao::dbOpenDynaset && type != dao::dbOpenSnapshot && type != dao::dbOpenForwardOnly)
    Throw(dao::errInvalidArgument, "the recordset type " + std::to_string(type));
  const bool forwardOnly = type == dao::dbOpenForwardOnly || (options & dao::dbForwardOnly) != 0;
  statement.Prepare(file);
  Ref<RecordsetObject> recordset;
  // One table's rows: a dynaset, or a snapshot holding only their keys.
  if (!forwardOnly)
    recordset = OpenSqlDynaset(this, name, statement, ToArguments(arguments), options, type == dao::dbOpenSnapshot);
  if (!recordset) {
    // Rows that are not one table's (a join, a group, a union): a dynaset
    // of them reads as a snapshot does, and is not updatable.
    std::vector<Value> bindings;
    Statement prepared = statement.TakeBound(ToArguments(arguments), &bindings);
    recordset = OpenSnapshot(this, name, std::move(prepared), std::move(bindings), forwardOnly,
                             static_cast<SHORT>(forwardOnly ? dao::dbOpenForwardOnly : type));
  }
  recordset->SetSourceSql(statement.Text(), arguments, options);
  recordset->ApplyOptions(options);
  return recordset;
}

SqlShape DatabaseObject::ShapeOfSql(const std::string& text) {
  DatabaseFile& file = File();
  UserSql& statement = ReadUserSql(text);
  SqlShape shape;
  shape.queryType = sql::QueryTypeOf(statement.Tree());
  shape.returnsRecords = sql::ReturnsRecords(statement.Tree());
  if (!sql::IsDefinition(statement.Tree())) statement.Prepare(file);
  for (const auto& parameter : statement.Parameters()) shape.parameters.push_back({parameter.name, parameter.type});
  return shape;
}

std::vector<FieldDef> DatabaseObject::FieldsOfSql(const std::string& text) {
  DatabaseFile& file = File();
  UserSql& statement = ReadUserSql(text);
  if (!sql::ReturnsRecords(statement.Tree())) return {};
  statement.Prepare(file);
  std::vector<FieldDef> fields = ResultFields(file, statement.Prepared());
  // Without a row to look at, a field that comes from no table's is Text.
  for (FieldDef& field : fields) TypeByValue(field, ValueView());
  return fields;
}

Ref<RecordsetObject> DatabaseObject::OpenNamedRecordset(const std::string& source, const VARIANT& type,
                                                        const VARIANT& options) {
  // SQL for the ODBC source the database is open on, sent as it is.
  if (OptionalLong(options).value_or(0) & dao::dbSQLPassThrough)
    return OpenPassThrough(*this, source, source, odbcConnect_, OptionalLong(type).value_or(dao::dbOpenSnapshot),
                           OptionalLong(options).value_or(0));
  DatabaseFile& file = File();
  // A table-type recordset is a table's; a name that no table has may be a
  // stored query's.
  if (!LooksLikeSql(source) && (OptionalLong(type) == dao::dbOpenTable || file.Table(source) ||
                                !file.GetCatalog().LoadQuery(source)))
    return OpenTableRecordset(source, type, options);
  return OpenSqlRecordset(source, source, OptionalLong(type).value_or(dao::dbOpenDynaset),
                          OptionalLong(options).value_or(0), {});
}

}  // namespace engine
