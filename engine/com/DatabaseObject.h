// An open database: its connection to the file (shared with the other
// Databases of its workspace on that file, Session.h), its table
// definitions and its recordsets.
//
// The database keeps its workspace alive and is on the workspace's list
// while it lives (Registration.h); its recordsets keep it alive and are on
// its list the same way. Close closes the recordsets and gives
// the connection up; the last Database of a connection flushes implicit
// work, rolls back explicit transactions and closes the file. Every later
// call answers 3420. A Database opened read-only refuses writes (3027)
// even where its connection could write.
#pragma once

#include "engine/security/Secrets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/com/ComObject.h"
#include "engine/com/Registration.h"
#include "engine/com/SqlCalls.h"
#include "engine/session/DatabaseFile.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class WorkspaceObject;
class RecordsetObject;
class TableDefObject;
class UserSql;

struct DatabaseOptions {
  bool create = false;
  bool exclusive = false;
  bool readOnly = false;
  std::string locale;   // create: the new database's locale
  std::string version;  // create: "3.0" ...
  std::string connect;   // without its password
  SecretText password;   // the connect text's ";PWD=", checked when the file has one
};

// 3031 for a database password DAO refuses (more than 20 characters, NUL).
void CheckDatabasePassword(const SecretText& password);

// The format a database's options ask for (dbVersion10 ... dbVersion40):
// "1.0" ... "4.0", none when they name none; encryption is 3251.
std::optional<std::string> VersionOfOptions(long options);

class DatabaseObject : public ComObject<dao::Database> {
 public:
  static constexpr const char* kSource = "DAO.Database";

  DatabaseObject(WorkspaceObject* workspace, const std::string& path, const DatabaseOptions& options);

  const std::string& ItemName() const { return name_; }
  bool IsOpen() const { return static_cast<bool>(file_); }
  // 3420 once closed.
  void CheckOpen() const { File(); }
  // The open file; 3420 when the database is closed.
  DatabaseFile& File() const;
  bool ReadOnly() const { return readOnly_; }
  // A change of the file's schema through this Database (3027 when it is
  // read-only).
  void ChangeSchema(const std::function<void(Catalog&)>& change);
  Ref<RecordsetObject> OpenTableRecordset(const std::string& table, const VARIANT& type, const VARIANT& options);

  // DAO SQL on this database (SqlCalls.h). ExecuteSql runs an action or
  // definition statement with DAO's options (dbFailOnError ...) and gives
  // the rows it changed (also kept as RecordsAffected); a SELECT gives 3065.
  long ExecuteSql(const std::string& sql, long options, const std::vector<SqlArgument>& arguments);
  // A recordset on a SELECT (or a stored query's) rows; name is its Name.
  Ref<RecordsetObject> OpenSqlRecordset(const std::string& name, const std::string& sql, long type, long options,
                                        const std::vector<SqlArgument>& arguments);
  // What the statement is and which parameters it takes, read against the
  // file as it is now (syntax errors as when it runs).
  SqlShape ShapeOfSql(const std::string& sql);
  // The fields of a SELECT's rows (none for other statements), as its
  // recordset would have them, without running it.
  std::vector<FieldDef> FieldsOfSql(const std::string& sql);
  Children<DatabaseObject, RecordsetObject>& Recordsets() { return recordsets_; }
  // Writes a new table's definition into the file, after DAO's checks
  // (3010 when the name is taken, 3264 without fields, ...).
  // Makes the table and, in the same change, the relations it is a child of.
  // A database on an ODBC source (OdbcDatabase.h): its name, its connect
  // text as it reads back, the connect text with its password, and the
  // private folder of its file, removed at its close.
  void BecomeOdbcDatabase(std::string name, std::string connect, SecretText odbcConnect, std::string folder);
  const SecretText& OdbcConnect() const { return odbcConnect_; }
  // Seconds a call to an ODBC source may take (0: no limit).
  long QueryTimeout() const { return queryTimeout_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly_ || readOnly; }
  // 3001 for no name, 3125 for a name DAO refuses, 3010 for one the file has.
  void CheckNewTableName(const std::string& name);
  void AppendTable(const TableSchema& schema, const std::vector<RelationDef>& relations = {});
  // Removes a table from the file (3045 while a recordset has it open).
  void DropTable(const std::string& name);
  // A transaction level ended in a rollback: pending edits are cancelled.
  void CancelEdits();
  void CloseDatabase();

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_CollatingOrder(LONG* pl) override;
  HRESULT get_Connect(BSTR* pbstr) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT get_QueryTimeout(SHORT* ps) override;
  HRESULT put_QueryTimeout(SHORT Timeout) override;
  HRESULT get_Transactions(VARIANT_BOOL* pb) override;
  HRESULT get_Updatable(VARIANT_BOOL* pb) override;
  HRESULT get_Version(BSTR* pbstr) override;
  HRESULT get_RecordsAffected(LONG* pl) override;
  HRESULT get_TableDefs(dao::TableDefs** pptdfs) override;
  HRESULT get_QueryDefs(dao::QueryDefs** ppqdfs) override;
  HRESULT get_Relations(dao::Relations** pprls) override;
  HRESULT get_Recordsets(dao::Recordsets** pprsts) override;
  HRESULT get_ReplicaID(BSTR* pbstr) override;
  HRESULT Close() override;
  HRESULT Execute(BSTR Query, VARIANT Options) override;
  HRESULT OpenRecordset(BSTR Name, VARIANT Type, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;
  HRESULT CreateRelation(VARIANT Name, VARIANT Table, VARIANT ForeignTable, VARIANT Attributes,
                         dao::Relation** pprel) override;
  HRESULT CreateTableDef(VARIANT Name, VARIANT Attributes, VARIANT SourceTablename, VARIANT Connect,
                         dao::TableDef** pptdf) override;
  HRESULT BeginTrans() override;
  HRESULT CommitTrans() override;
  HRESULT Rollback() override;
  HRESULT get_DesignMasterID(BSTR* pbstr) override;
  HRESULT CreateQueryDef(VARIANT Name, VARIANT SQLText, dao::QueryDef** ppqdf) override;
  HRESULT put_DesignMasterID(BSTR MasterID) override;
  HRESULT CreateDynaset(BSTR Name, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT CreateSnapshot(BSTR Source, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT DeleteQueryDef(BSTR Name) override;
  HRESULT ExecuteSQL(BSTR SQL, LONG* pl) override;
  HRESULT ListFields(BSTR Name, dao::Recordset** pprst) override;
  HRESULT ListTables(dao::Recordset** pprst) override;
  HRESULT OpenQueryDef(BSTR Name, dao::QueryDef** ppqdf) override;
  HRESULT OpenTable(BSTR Name, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT PopulatePartial(BSTR DbPathName) override;
  HRESULT Synchronize(BSTR DbPathName, VARIANT ExchangeType) override;
  HRESULT MakeReplica(BSTR PathName, BSTR Description, VARIANT Options) override;
  HRESULT get_Connection(IDispatch** ppCn) override;
  HRESULT NewPassword(BSTR bstrOld, BSTR bstrNew) override;

 protected:
  ~DatabaseObject() override;

 private:
  // Writes the table into the file and gives it back, now in the file.
  Ref<TableDefObject> AppendTableDef(IDispatch* object);
  void DeleteTableDef(const std::string& name);
  // text (SQL, or a stored query's name) read against the file now: from
  // readSql_ when it was read at this schema generation.
  UserSql& ReadUserSql(const std::string& text);
  // OpenRecordset's source: a table, or a SELECT (SQL text).
  Ref<RecordsetObject> OpenNamedRecordset(const std::string& source, const VARIANT& type, const VARIANT& options);
  // The definitions of the file's tables as they are now.
  std::vector<Ref<TableDefObject>> TableDefItems();

  Ref<WorkspaceObject> workspace_;
  Registration<WorkspaceObject, DatabaseObject> listed_;
  std::string name_;
  std::string connect_;
  SecretText odbcConnect_;
  std::string privateFolder_;
  std::string locale_;
  std::string version_;
  long collatingOrder_ = 1033;
  SHORT queryTimeout_ = 60;
  std::shared_ptr<DatabaseFile> file_;
  bool readOnly_ = false;
  long recordsAffected_ = 0;
  // The caller's SQL read lately, newest first (DatabaseSql.cpp): a text run
  // again (a query definition's) is read once per schema generation.
  struct ReadSql {
    std::string text;
    std::uint64_t generation = 0;
    std::unique_ptr<UserSql> sql;
  };
  std::vector<ReadSql> readSql_;
  Children<DatabaseObject, RecordsetObject> recordsets_{this};
};

}  // namespace engine
