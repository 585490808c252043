/*
 * Implements the DAO Database object over a file opened through the workspace's session, along
 * with helpers for database passwords and the version bits of create options. The constructor
 * opens or creates the file and writes or checks its locale, version and password hash. Every
 * later member reaches the file through File(), which fails once the database is closed. Schema
 * changes go through ChangeSchema, which refuses read-only databases. Recordsets are kept in
 * recordsets_ so that closing and dropping can reach them, transactions are passed to the
 * workspace, and the TableDefs collection reloads when the file's schema generation moves.
 */
#include "engine/com/DatabaseObject.h"

#include "engine/com/DynasetRecordset.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>

#include "engine/com/Arguments.h"
#include "engine/storage/CatalogTables.h"
#include "engine/com/Collection.h"
#include "engine/com/ComErrors.h"
#include "engine/com/LinkedTables.h"
#include "engine/com/OdbcDatabase.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/QueryDefs.h"
#include "engine/com/RecordsetObject.h"
#include "engine/com/SnapshotRecordset.h"
#include "engine/com/TableDefObject.h"
#include "engine/com/WorkspaceObject.h"
#include "engine/session/UserSql.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {


using TableDefsCollection = CollectionObject<dao::TableDefs, dao::TableDef, TableDefObject>;
using RecordsetsCollection = CollectionObject<dao::Recordsets, dao::Recordset, RecordsetObject>;

// LANGID=0x0409 in a locale text gives the collating order 1033.
long CollatingOrderOf(const std::string& locale) {
  // std::stol with base 0 reads a 0x prefix as hex and stops at the first non-digit, so
  // "LANGID=0x0409;CP=1252" gives 1033. A locale without LANGID=, or with no number after it, also
  // gives 1033.
  const auto at = locale.find("LANGID=");
  if (at == std::string::npos) return 1033;
  try {
    return std::stol(locale.substr(at + 7), nullptr, 0);
  } catch (...) {
    return 1033;
  }
}

// DAO's longest database password.
constexpr std::size_t kMaxDatabasePassword = 20;

}  // namespace

// Rejects a password longer than 20 as counted by Characters(), or one with an embedded NUL. An
// empty password passes.
void CheckDatabasePassword(const SecretText& password) {
  if (password.Characters() > kMaxDatabasePassword || password.View().find('\0') != std::string_view::npos)
    Throw(kErrInvalidPassword, "a database password has at most 20 characters, none of them NUL");
}

std::optional<std::string> VersionOfOptions(long options) {
  // Encryption flags are refused before any version bit is looked at. The version bits are then
  // tested in this order and the first one set wins; with none set, no version is given.
  if (options & (dao::dbEncrypt | dao::dbDecrypt)) Throw(dao::errNotSupported, "encryption");
  if (options & dao::dbVersion10) return "1.0";
  if (options & dao::dbVersion11) return "1.1";
  if (options & dao::dbVersion20) return "2.0";
  if (options & dao::dbVersion30) return "3.0";
  if (options & 64) return "4.0";
  return std::nullopt;
}

DatabaseObject::DatabaseObject(WorkspaceObject* workspace, const std::string& path, const DatabaseOptions& options)
    : workspace_(Ref<WorkspaceObject>::Retain(workspace)),
      listed_(workspace->Databases(), this),
      name_(path),
      connect_(options.connect) {
  // initialize stays empty unless a new file needs a different locale, a different version or a
  // password. The lambda captures passwordHash and this by reference, so it must not run after
  // this constructor returns.
  std::function<void(Catalog&)> initialize;
  std::optional<std::string> passwordHash;
  if (options.create) {
    locale_ = options.locale;
    version_ = options.version;
    // A password given with the locale (";pwd=...") is the new file's.
    if (!options.password.Empty()) {
      CheckDatabasePassword(options.password);
      // Only a hash of the password goes into the file. Its cost is read from the session's
      // settings.
      passwordHash = HashSecret(options.password, HashCostOf(workspace->GetSession().Settings()));
    }
    // A new file starts with kNewFileProperties; other values are written
    // while it is made.
    if (locale_ != NewFileProperty("Locale") || version_ != NewFileProperty("Version") || passwordHash) {
      initialize = [&](Catalog& c) {
        c.SetProperty("Locale", locale_);
        c.SetProperty("Version", version_);
        if (passwordHash) c.SetPasswordHash(passwordHash);
      };
    }
  }
  Session::OpenRequest request;
  request.name = path;
  request.create = options.create;
  request.exclusive = options.exclusive;
  request.readOnly = options.readOnly;
  request.initialize = initialize;
  file_ = workspace_->GetSession().Open(request);
  // A file that the session opened read-only makes the database read-only even if the caller did
  // not ask for that.
  readOnly_ = options.readOnly || file_->ReadOnly();
  if (!options.create) {
    Catalog& catalog = file_->GetCatalog();
    // A file lacking these properties reads as the general locale and version 3.0.
    locale_ = catalog.Property("Locale").value_or(dao::dbLangGeneral);
    version_ = catalog.Property("Version").value_or("3.0");
    // A file with a password opens only with it; without one, with any.
    if (const std::optional<std::string> hash = catalog.PasswordHash(); hash && !VerifySecret(*hash, options.password))
      Throw(kErrInvalidPassword, path + " opens only with its password (\";PWD=...\" in the connect text)");
    // Links are opened only when an existing file is opened.
    OpenLinks(*file_);
  }
  // Derived from locale_ on both paths, whether it was set above or read from the file.
  collatingOrder_ = CollatingOrderOf(locale_);
}

// A destructor must not throw, so a closing failure is handed to the session to report on its next
// call. Any other failure becomes errInvalidOperation.
DatabaseObject::~DatabaseObject() {
  try {
    CloseDatabase();
  } catch (const DaoException& failure) {
    // The file is closed either way; the session's next call reports it.
    workspace_->GetSession().Defer(failure);
  } catch (...) {
    workspace_->GetSession().Defer(DaoException(dao::errInvalidOperation, "closing the database failed"));
  }
}

DatabaseFile& DatabaseObject::File() const {
  // Every member that needs the file goes through here, so a closed database fails with
  // errObjectInvalid instead of reaching a null file.
  if (!file_) Throw(dao::errObjectInvalid, "the database is closed");
  return *file_;
}

void DatabaseObject::ChangeSchema(const std::function<void(Catalog&)>& change) {
  // File() comes first, so a closed database reports errObjectInvalid before the read-only check
  // is made.
  DatabaseFile& file = File();
  if (readOnly_) Throw(dao::errReadOnly, name_);
  file.ChangeSchema(change);
}

void DatabaseObject::CloseDatabase() {
  // A second close returns here at once. Each later step runs even if an earlier one threw, and
  // only the first failure is rethrown at the end.
  if (!file_) return;
  readSql_.clear();
  std::exception_ptr failure;
  for (const auto& recordset : recordsets_.Snapshot()) {
    try {
      recordset->CloseRecordset();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // Moving file_ out marks the database closed even if Close throws. Other Database objects of the
  // connection share the file, so it is closed only when this is its last holder (use_count 1).
  const std::shared_ptr<DatabaseFile> file = std::move(file_);
  // The last Database of the connection closes it.
  try {
    if (file.use_count() == 1) file->Close();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!privateFolder_.empty()) {
    std::error_code ignored;
    // Errors while removing the folder are ignored.
    std::filesystem::remove_all(privateFolder_, ignored);
    privateFolder_.clear();
  }
  if (failure) std::rethrow_exception(failure);
}
// Gives this database the name and connect texts of an ODBC source. The folder is removed later by
// CloseDatabase.
void DatabaseObject::BecomeOdbcDatabase(std::string name, std::string connect, SecretText odbcConnect,
                                        std::string folder) {
  name_ = std::move(name);
  connect_ = std::move(connect);
  odbcConnect_ = std::move(odbcConnect);
  privateFolder_ = std::move(folder);
}

void DatabaseObject::CancelEdits() {
  for (const auto& recordset : recordsets_.Snapshot()) recordset->CancelPendingEdit();
}

Ref<RecordsetObject> DatabaseObject::OpenTableRecordset(const std::string& table, const VARIANT& type,
                                                        const VARIANT& options) {
  DatabaseFile& file = File();
  const long flags = OptionalLong(options).value_or(0);
  const TableSchema* schema = file.Table(table);
  if (!schema) Throw(dao::errInputTableNotFound, table);
  // A linked table opens as a dynaset; DAO has no table-type recordset of one.
  const long kind = OptionalLong(type).value_or(IsLinked(*schema) ? dao::dbOpenDynaset : dao::dbOpenTable);
  if (kind == dao::dbOpenTable && IsLinked(*schema)) Throw(dao::errInvalidOperation, "a linked table opens as a dynaset");
  // Forward-only follows either the type or the dbForwardOnly option bit, so a snapshot with that
  // bit takes the SELECT path below.
  const bool forwardOnly = kind == dao::dbOpenForwardOnly || (flags & dao::dbForwardOnly) != 0;
  if (kind == dao::dbOpenSnapshot && !forwardOnly && !RowidName(*schema).empty()) {
    // The keys now, each row's values as the snapshot reads it.
    Ref<RecordsetObject> snapshot = OpenTableDynaset(this, *schema, flags, true);
    snapshot->SetSourceTable(flags);
    snapshot->ApplyOptions(flags);
    return snapshot;
  }
  if (kind == dao::dbOpenSnapshot || kind == dao::dbOpenForwardOnly) {
    // The table's rows in the order of its primary key, else of its rowids.
    const std::string order = KeyOrder(*schema);
    const std::string select = "SELECT * FROM " + QuoteName(schema->name) + (order.empty() ? "" : " ORDER BY " + order);
    Ref<RecordsetObject> snapshot = OpenSnapshot(this, schema->name, select, {}, forwardOnly);
    snapshot->SetSourceTable(flags);
    snapshot->ApplyOptions(flags);
    return snapshot;
  }
  if (kind == dao::dbOpenDynaset) {
    Ref<RecordsetObject> dynaset = OpenTableDynaset(this, *schema, flags);
    dynaset->SetSourceTable(flags);
    dynaset->ApplyOptions(flags);
    return dynaset;
  }
  // Any other type number fails here.
  if (kind != dao::dbOpenTable) Throw(dao::errInvalidArgument, "the recordset type " + std::to_string(kind));
  // A table-type recordset is read-only when the database is, or when dbReadOnly is among the
  // options.
  const bool readOnly = readOnly_ || (flags & dao::dbReadOnly) != 0;
  Ref<RecordsetObject> opened = Make<RecordsetObject>(this, *schema, readOnly);
  opened->ApplyOptions(flags);
  return opened;
}

Ref<TableDefObject> DatabaseObject::AppendTableDef(IDispatch* object) {
  // Called only for its check: a closed database fails before the argument is examined.
  File();
  auto table = Unwrap<TableDefObject>(object);
  if (!table) Throw(dao::errInvalidArgument, "not a table definition of this engine");
  if (table->InFile()) Throw(dao::errNameInCollection, table->ItemName());
  // A linked TableDef passes the same name checks but is stored by AppendLink. Its fields are then
  // shown as the file now holds them.
  if (const TableSchema schema = table->Schema(); IsLinked(schema)) {
    CheckNewTableName(schema.name);
    AppendLink(*this, schema, table->LinkConnect());
    table->MarkInFile(this);
    if (const TableSchema* linked = File().Table(schema.name)) table->ShowFields(*linked);
    return table;
  }
  AppendTable(table->Schema());
  table->MarkInFile(this);
  return table;
}

void DatabaseObject::CheckNewTableName(const std::string& name) {
  DatabaseFile& file = File();
  if (name.empty()) Throw(dao::errInvalidArgument, "a table needs a name");
  CheckTableName(name);
  // A name whose first 7 characters match Catalog::kPrefix under SameName is refused.
  if (name.size() >= 7 && SameName(name.substr(0, 7), Catalog::kPrefix))
    Throw(dao::errInvalidArgument, "names beginning MSysDao are the engine's");
  if (file.GetCatalog().TableExists(name)) Throw(dao::errTableExists, name);
}
// All checks run before ChangeSchema, so a bad field, a second counter, or an index naming a
// missing field leaves the file untouched. The table and its relations are then made in a single
// schema change.
void DatabaseObject::AppendTable(const TableSchema& schema, const std::vector<RelationDef>& relations) {
  CheckNewTableName(schema.name);
  if (schema.fields.empty()) Throw(dao::errNoFieldDefined, schema.name);
  int counters = 0;
  for (const auto& field : schema.fields) {
    ValidateField(field);
    if (field.attributes & dao::dbAutoIncrField) ++counters;
  }
  if (counters > 1) Throw(dao::errInvalidArgument, "one counter per table");
  for (const auto& index : schema.indexes)
    for (const auto& field : index.fields)
      if (schema.FieldIndex(field.name) < 0) Throw(dao::errFieldNotFound, field.name);
  ChangeSchema([&](Catalog& catalog) {
    catalog.CreateTable(schema);
    for (const RelationDef& relation : relations) catalog.AddRelation(relation);
  });
}

std::vector<Ref<TableDefObject>> DatabaseObject::TableDefItems() {
  Catalog& catalog = File().GetCatalog();
  std::vector<Ref<TableDefObject>> tables;
  for (const auto& name : catalog.TableNames())
    if (auto schema = catalog.LoadTable(name)) tables.push_back(Make<TableDefObject>(*schema, this));
  return tables;
}

void DatabaseObject::DeleteTableDef(const std::string& name) {
  DatabaseFile& file = File();
  if (!file.GetCatalog().TableExists(name)) Throw(dao::errItemNotFound, name);
  DropTable(name);
}

void DatabaseObject::DropTable(const std::string& name) {
  for (const auto& recordset : recordsets_.Snapshot())
    if (recordset->IsOpen() && SameName(recordset->Schema().name, name)) Throw(dao::errFileInUse, "table " + name + " is open");
  ChangeSchema([&](Catalog& catalog) { catalog.DropTable(name); });
}


HRESULT DatabaseObject::get_Properties(dao::Properties** ppprops) {
  // Only QueryTimeout gets a setter, through put_QueryTimeout, so that member's checks apply to
  // it. The other properties are read-only here.
  return Get(*this, ppprops, [&](auto*) {
    *ppprops = PropertyList()
                   .Text("Name", name_)
                   .Text("Connect", connect_)
                   .Bool("Transactions", true)
                   .Bool("Updatable", !readOnly_)
                   .Long("CollatingOrder", collatingOrder_)
                   .Short("QueryTimeout", queryTimeout_, NumberSetter(this, &DatabaseObject::put_QueryTimeout))
                   .Text("Version", version_)
                   .Text("Locale", locale_)
                   .Build(PropertyHome{this, {'D', {}, {}}});
  });
}
HRESULT DatabaseObject::get_CollatingOrder(LONG* pl) { return Get(*this, pl, [&] { return static_cast<LONG>(collatingOrder_); }); }
HRESULT DatabaseObject::get_Connect(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(connect_); }); }
HRESULT DatabaseObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(name_); }); }
HRESULT DatabaseObject::get_QueryTimeout(SHORT* ps) { return Get(*this, ps, [&] { return queryTimeout_; }); }
HRESULT DatabaseObject::put_QueryTimeout(SHORT Timeout) {
  return Member(*this, [&] {
    // Zero is accepted; only negative values fail.
    if (Timeout < 0) Throw(dao::errInvalidArgument, "QueryTimeout");
    queryTimeout_ = Timeout;
  });
}
HRESULT DatabaseObject::get_Transactions(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_TRUE; }); }
HRESULT DatabaseObject::get_Updatable(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(!readOnly_); }); }
HRESULT DatabaseObject::get_Version(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(version_); }); }
HRESULT DatabaseObject::get_RecordsAffected(LONG* pl) { return Get(*this, pl, [&] { return static_cast<LONG>(recordsAffected_); }); }
HRESULT DatabaseObject::get_TableDefs(dao::TableDefs** pptdfs) {
  return Get(*this, pptdfs, [&](auto*) {
    // seen holds the schema generation that the members reflect, and all three hooks share it. The
    // hooks also hold self, so the database lives as long as they do.
    auto seen = std::make_shared<std::uint64_t>(File().CurrentSchemaGeneration());
    Ref<DatabaseObject> self = Ref<DatabaseObject>::Retain(this);
    auto collection = Make<TableDefsCollection>("DAO.TableDefs", TableDefItems());
    // The hooks live in the collection, so its address outlives them.
    TableDefsCollection* members = collection.get();
    collection->SetEditing(
        [self, members, seen](IDispatch* object) {
          // After this collection's own append or delete, seen moves to the new generation. That
          // way the owner check does not reload for a change the members already show.
          members->Items().push_back(self->AppendTableDef(object));
          *seen = self->File().SchemaGeneration();
        },
        [self, members, seen](const std::string& name) {
          self->DeleteTableDef(name);
          members->Remove(name);
          *seen = self->File().SchemaGeneration();
        });
    // A schema change since (by any session, or a rollback of one) makes
    // the members again from the file.
    collection->SetOwnerCheck([self, members, seen] {
      const std::uint64_t now = self->File().CurrentSchemaGeneration();
      // Same generation: the members are current and nothing is reloaded.
      if (now == *seen) return;
      members->Items() = self->TableDefItems();
      *seen = now;
    });
    *pptdfs = collection.Detach();
  });
}
HRESULT DatabaseObject::get_QueryDefs(dao::QueryDefs** ppqdfs) {
  return Get(*this, ppqdfs, [&] { return NewQueryDefs(this); });
}
HRESULT DatabaseObject::get_Recordsets(dao::Recordsets** pprsts) {
  return Get(*this, pprsts, [&](auto*) {
    std::vector<Ref<RecordsetObject>> open;
    // Only the recordsets still open at this call are listed.
    for (auto& recordset : recordsets_.Snapshot())
      if (recordset->IsOpen()) open.push_back(std::move(recordset));
    *pprsts = Make<RecordsetsCollection>("DAO.Recordsets", std::move(open)).Detach();
  });
}
HRESULT DatabaseObject::Close() {
  return Member(*this, [&] {
    CloseDatabase();
  });
}
HRESULT DatabaseObject::Execute(BSTR Query, VARIANT Options) {
  return Member(*this, [&] {
    const long options = OptionalLong(Options).value_or(0);
    // With dbSQLPassThrough, the text goes to the ODBC source using odbcConnect_, and ExecuteSql
    // is skipped.
    if (options & dao::dbSQLPassThrough) return PassThrough(*this, Text(Query), odbcConnect_);
    ExecuteSql(Text(Query), options, {});
  });
}
HRESULT DatabaseObject::OpenRecordset(BSTR Name, VARIANT Type, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) { *pprst = OpenNamedRecordset(Text(Name), Type, Options).Detach(); });
}
HRESULT DatabaseObject::CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) {
  return Get(*this, pprp, [&] { return NewUserProperty(Name, Type, Value, DDL); });
}
HRESULT DatabaseObject::CreateTableDef(VARIANT Name, VARIANT Attributes, VARIANT SourceTablename, VARIANT Connect,
                                       dao::TableDef** pptdf) {
  return Get(*this, pptdf, [&](auto*) {
    TableSchema schema;
    schema.name = OptionalText(Name).value_or("");
    schema.attributes = static_cast<std::int32_t>(OptionalLong(Attributes).value_or(0));
    // Only the hidden bit and the link bits are accepted. Any other attribute bit fails as
    // unsupported system tables.
    if (schema.attributes & ~(dao::dbHiddenObject | kLinkAttributes)) Throw(dao::errNotSupported, "system tables");
    schema.sourceTable = OptionalText(SourceTablename).value_or("");
    // The new TableDef has no database until AppendTableDef marks it in the file.
    auto table = Make<TableDefObject>(schema, nullptr);
    if (std::optional<std::string> connect = OptionalText(Connect)) table->SetConnect(SecretText(std::move(*connect)));
    *pptdf = table.Detach();
  });
}
HRESULT DatabaseObject::BeginTrans() {
  return Member(*this, [&] {
    // Transactions belong to the workspace; this member only passes the call on.
    workspace_->BeginTransaction();
  });
}
HRESULT DatabaseObject::CommitTrans() {
  return Member(*this, [&] {
    workspace_->CommitTransaction();
  });
}
HRESULT DatabaseObject::Rollback() {
  return Member(*this, [&] {
    workspace_->RollbackTransaction();
  });
}
HRESULT DatabaseObject::CreateQueryDef(VARIANT Name, VARIANT SQLText, dao::QueryDef** ppqdf) {
  return Get(*this, ppqdf, [&] {
    return engine::CreateQueryDef(this, OptionalText(Name).value_or(""), OptionalText(SQLText).value_or("")).Detach();
  });
}
HRESULT DatabaseObject::put_DesignMasterID(BSTR) { return NotSupported(kSource); }
HRESULT DatabaseObject::CreateDynaset(BSTR Name, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    *pprst = OpenNamedRecordset(Text(Name), ShortVariant(dao::dbOpenDynaset), Options).Detach();
  });
}
HRESULT DatabaseObject::CreateSnapshot(BSTR Source, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    *pprst = OpenNamedRecordset(Text(Source), ShortVariant(dao::dbOpenSnapshot), Options).Detach();
  });
}
HRESULT DatabaseObject::DeleteQueryDef(BSTR Name) {
  return Member(*this, [&] { engine::DeleteQueryDef(this, Text(Name)); });
}
HRESULT DatabaseObject::ExecuteSQL(BSTR SQL, LONG* pl) {
  // Runs with no options and returns the count that ExecuteSql gives.
  return Get(*this, pl, [&] { return static_cast<LONG>(ExecuteSql(Text(SQL), 0, {})); });
}
HRESULT DatabaseObject::OpenQueryDef(BSTR Name, dao::QueryDef** ppqdf) {
  return Get(*this, ppqdf, [&] { return engine::OpenQueryDef(this, Text(Name)).Detach(); });
}
HRESULT DatabaseObject::OpenTable(BSTR Name, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    *pprst = OpenTableRecordset(Text(Name), ShortVariant(dao::dbOpenTable), Options).Detach();
  });
}
HRESULT DatabaseObject::get_Connection(IDispatch** ppCn) { return NotSupported(kSource, ppCn); }
HRESULT DatabaseObject::NewPassword(BSTR bstrOld, BSTR bstrNew) {
  return Member(*this, [&] {
    const SecretText old = SecretText::FromUtf16(View(bstrOld));
    const SecretText replacement = SecretText::FromUtf16(View(bstrNew));
    // The new password is checked before the file is touched. The old one is verified inside the
    // same schema change that replaces the hash; with no password set, only an empty old one
    // passes. An empty new password removes the hash instead of hashing an empty text.
    CheckDatabasePassword(replacement);
    const HashCost cost = HashCostOf(workspace_->GetSession().Settings());
    ChangeSchema([&](Catalog& catalog) {
      const std::optional<std::string> hash = catalog.PasswordHash();
      if (!(hash ? VerifySecret(*hash, old) : old.Empty()))
        Throw(kErrInvalidPassword, "the database's password is not the old one given");
      catalog.SetPasswordHash(replacement.Empty() ? std::nullopt
                                                  : std::optional<std::string>(HashSecret(replacement, cost)));
    });
  });
}

}  // namespace engine
