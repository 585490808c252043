// A query definition: a stored query of the database's file (QueryDefs) or
// a temporary one (CreateQueryDef without a name), which is never stored
// unless it is named and appended to QueryDefs.
//
// A stored query's changes (Name, SQL, Connect, ODBCTimeout, MaxRecords,
// ReturnsRecords) are written to the file at once, as schema changes
// (3027 on a read-only database), and move LastUpdated; its SQL text is
// checked only when it is run or asked what it is (Type, ReturnsRecords,
// Parameters), with the error it gives then. Parameter values are kept on
// this object, not in the file; a new SQL text drops them. Close makes the
// object answer 3420 from then on; nothing stored is lost by it. The object
// keeps its database alive and answers 3420 once that is closed.
#pragma once

#include <functional>
#include <string>

#include "engine/com/ComObject.h"
#include "engine/com/ParameterValues.h"
#include "engine/com/Ref.h"
#include "engine/security/Secrets.h"
#include "engine/storage/Catalog.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;
class RecordsetObject;


class QueryDefObject : public ComObject<dao::QueryDef> {
 public:
  static constexpr const char* kSource = "DAO.QueryDef";

  // A query of db: stored in its file already, or not (yet).
  QueryDefObject(DatabaseObject* db, StoredQuery query, bool stored);

  const std::string& ItemName() const { return query_.name; }
  // 3420 once closed or its database is.
  void CheckOpen() const;
  DatabaseObject& Database() const { return *db_; }
  bool Stored() const { return stored_; }
  // Writes a query not stored yet into the file: 3001 without a name, 3012
  // when a table or a query has it.
  void Store();

  // A parameter of the statement, as Parameter objects reach it.
  void SetParameter(const SqlParameter& parameter, const VARIANT& value);
  void GetParameter(const SqlParameter& parameter, VARIANT* out) const;

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_DateCreated(VARIANT* pvar) override;
  HRESULT get_LastUpdated(VARIANT* pvar) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT get_ODBCTimeout(SHORT* ps) override;
  HRESULT put_ODBCTimeout(SHORT timeout) override;
  HRESULT get_Type(SHORT* pi) override;
  HRESULT get_SQL(BSTR* pbstr) override;
  HRESULT put_SQL(BSTR bstr) override;
  HRESULT get_Updatable(VARIANT_BOOL* pb) override;
  HRESULT get_Connect(BSTR* pbstr) override;
  HRESULT put_Connect(BSTR bstr) override;
  HRESULT get_ReturnsRecords(VARIANT_BOOL* pb) override;
  HRESULT put_ReturnsRecords(VARIANT_BOOL b) override;
  HRESULT get_RecordsAffected(LONG* pl) override;
  HRESULT get_Fields(dao::Fields** ppflds) override;
  HRESULT get_Parameters(dao::Parameters** ppprms) override;
  HRESULT Close() override;
  HRESULT OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) override;
  // The recordset of the query's rows with its parameters' values as set.
  Ref<RecordsetObject> OpenRows(long type, long options);
  HRESULT get_MaxRecords(LONG* pl) override;
  HRESULT put_MaxRecords(LONG l) override;
  HRESULT Execute(VARIANT Options) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;

 protected:
  ~QueryDefObject() override = default;

 private:
  // The connect text pass-through SQL goes to: the one put on this object
  // (with its password), else the ODBC database's, else the one kept.
  SecretText PassThroughConnect() const;
  // Applies change to the query; a stored one is written to the file with
  // LastUpdated moved (3265 when it was deleted meanwhile).
  void Change(const std::function<void(StoredQuery&)>& change);
  std::vector<SqlArgument> Arguments();

  Ref<DatabaseObject> db_;
  StoredQuery query_;
  // The Connect put on this object, with its password (the file keeps the
  // text without it): what a pass-through Execute connects with.
  SecretText connect_;
  bool stored_ = false;
  bool closed_ = false;
  long recordsAffected_ = 0;
  ParameterValues values_;
};

}  // namespace engine
