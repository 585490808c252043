/*
 * Wraps one stored or temporary query as a DAO QueryDef object. Each property setter goes through
 * Change, which edits a copy of the StoredQuery and, for a stored query, writes it through the
 * database's ChangeSchema before the copy replaces query_. Whatever the SQL text decides is asked
 * of the database anew on each call: Type, Parameters, Fields, ReturnsRecords for local SQL, and
 * the bound arguments. A bad text therefore fails only then. Parameter values live in values_ and
 * reach the statement through Arguments on a local run; a pass-through run sends the text with the
 * connect string that PassThroughConnect picks.
 */
#include "engine/com/QueryDefObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/FieldDefObject.h"
#include "engine/com/IndexObject.h"
#include "engine/com/LinkedTables.h"
#include "engine/com/Members.h"
#include "engine/com/OdbcDatabase.h"
#include "engine/com/ParameterObject.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/RecordsetObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

QueryDefObject::QueryDefObject(DatabaseObject* db, StoredQuery query, bool stored)
    : db_(Ref<DatabaseObject>::Retain(db)), query_(std::move(query)), stored_(stored) {}

void QueryDefObject::CheckOpen() const {
  // Checks this object first, then its database, so either one being closed stops every member
  // that calls this.
  if (closed_) Throw(dao::errObjectInvalid, "the query definition is closed");
  db_->CheckOpen();
}

void QueryDefObject::Store() {
  // Only a query not yet stored can be stored; appending an already stored query reports its own
  // name as taken.
  if (stored_) Throw(dao::errNameInCollection, query_.name);
  if (query_.name.empty()) Throw(dao::errInvalidArgument, "a query needs a name");
  CheckName(query_.name);
  // Store works on a copy. If the name check, the existence test or the save throws, query_ keeps
  // its old dates and stored_ stays false, so Append can be tried again.
  StoredQuery query = query_;
  query.dateCreated = query.lastUpdated = NowAsDate();
  db_->ChangeSchema([&](Catalog& catalog) {
    // The existence test runs inside the schema change, so a query made meanwhile through another
    // object is caught here rather than overwritten by SaveQuery.
    if (catalog.LoadQuery(query.name)) throw DaoException(dao::errObjectExists, "a query has that name", query.name);
    catalog.SaveQuery(query);
  });
  query_ = std::move(query);
  stored_ = true;
}

void QueryDefObject::Change(const std::function<void(StoredQuery&)>& change) {
  // Same copy pattern as Store; a temporary query changes only in memory, with LastUpdated left as
  // it was.
  StoredQuery changed = query_;
  change(changed);
  if (stored_) {
    changed.lastUpdated = NowAsDate();
    db_->ChangeSchema([&](Catalog& catalog) {
      // The file's entry is looked up by the old name, which query_ still holds; a rename moves
      // the entry first, and SaveQuery then writes every field under the new name.
      if (!catalog.LoadQuery(query_.name)) Throw(dao::errItemNotFound, query_.name + " was deleted");
      if (changed.name != query_.name) catalog.RenameQuery(query_.name, changed.name);
      catalog.SaveQuery(changed);
    });
  }
  // Reached only when the schema change succeeded, so a failure leaves query_ as it was.
  query_ = std::move(changed);
}

std::vector<SqlArgument> QueryDefObject::Arguments() {
  // The parameter list comes from parsing the current SQL, so values_ supplies values only for the
  // parameters the text names now.
  return values_.ArgumentsFor(db_->ShapeOfSql(query_.sql).parameters);
}

void QueryDefObject::SetParameter(const SqlParameter& parameter, const VARIANT& value) {
  CheckOpen();
  values_.Set(parameter.name, parameter.type, value);
}

void QueryDefObject::GetParameter(const SqlParameter& parameter, VARIANT* out) const {
  CheckOpen();
  values_.Get(parameter.name, out);
}

HRESULT QueryDefObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    PropertyHome home;
    // Only a stored query's property list is tied to its database and name; a temporary one builds
    // with a default PropertyHome.
    if (stored_) home = {db_.get(), {'Q', query_.name, {}}};
    return PropertyList()
        .Text("Name", query_.name, TextSetter(this, &QueryDefObject::put_Name))
        .Text("SQL", query_.sql, TextSetter(this, &QueryDefObject::put_SQL))
        .Text("Connect", query_.connect, TextSetter(this, &QueryDefObject::put_Connect))
        .Short("ODBCTimeout", static_cast<SHORT>(query_.odbcTimeout), NumberSetter(this, &QueryDefObject::put_ODBCTimeout))
        .Long("MaxRecords", query_.maxRecords, NumberSetter(this, &QueryDefObject::put_MaxRecords))
        .Bool("ReturnsRecords", query_.returnsRecords, BoolSetter(this, &QueryDefObject::put_ReturnsRecords))
        .Date("DateCreated", query_.dateCreated)
        .Date("LastUpdated", query_.lastUpdated)
        .Long("RecordsAffected", recordsAffected_)
        .Bool("Updatable", !db_->ReadOnly())
        .Build(home);
  });
}
HRESULT QueryDefObject::get_DateCreated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(query_.dateCreated, value); });
}
HRESULT QueryDefObject::get_LastUpdated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(query_.lastUpdated, value); });
}
HRESULT QueryDefObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(query_.name); }); }
HRESULT QueryDefObject::put_Name(BSTR bstr) {
  return Member(*this, [&] {
    const std::string name = Text(bstr);
    // A temporary query may lose its name; a stored one may not, since Change would rename its
    // catalog entry.
    if (stored_ && name.empty()) Throw(dao::errInvalidArgument, "a stored query needs a name");
    CheckName(name);
    Change([&](StoredQuery& query) { query.name = name; });
  });
}
HRESULT QueryDefObject::get_ODBCTimeout(SHORT* ps) {
  return Get(*this, ps, [&] { return static_cast<SHORT>(query_.odbcTimeout); });
}
HRESULT QueryDefObject::put_ODBCTimeout(SHORT timeout) {
  return Member(*this, [&] {
    // Negative values are refused before Change, so nothing is written for them.
    if (timeout < 0) Throw(dao::errInvalidArgument, "ODBCTimeout");
    Change([&](StoredQuery& query) { query.odbcTimeout = timeout; });
  });
}
HRESULT QueryDefObject::get_Type(SHORT* pi) {
  // Computed from the SQL on every call, since the query type is not kept in StoredQuery.
  return Get(*this, pi, [&] { return static_cast<SHORT>(db_->ShapeOfSql(query_.sql).queryType); });
}
HRESULT QueryDefObject::get_SQL(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(query_.sql); }); }
HRESULT QueryDefObject::put_SQL(BSTR bstr) {
  return Member(*this, [&] {
    const std::string sql = Text(bstr);
    Change([&](StoredQuery& query) { query.sql = sql; });
    // Cleared only after Change succeeded: old parameter values never carry over to a new text,
    // but they survive a failed change.
    values_.Clear();
  });
}
HRESULT QueryDefObject::get_Updatable(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(!db_->ReadOnly()); });
}
HRESULT QueryDefObject::get_Connect(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(query_.connect); }); }
// The file keeps an ODBC connect text without its password.
HRESULT QueryDefObject::put_Connect(BSTR bstr) {
  return Member(*this, [&] {
    SecretText given = SecretText::FromUtf16(View(bstr));
    // An ODBC text is stored through KeptConnect, and any other text as given. connect_ is set
    // only after Change succeeds and keeps the full text for PassThroughConnect.
    const std::string connect = IsOdbcConnect(given.View()) ? KeptConnect(given, 0) : std::string(given.View());
    Change([&](StoredQuery& query) { query.connect = connect; });
    connect_ = std::move(given);
  });
}
// DAO's own SQL says itself whether it returns records; a text for another
// database (Connect set) is taken at its word.
HRESULT QueryDefObject::get_ReturnsRecords(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] {
    if (!query_.connect.empty()) return ToVariantBool(query_.returnsRecords);
    return ToVariantBool(db_->ShapeOfSql(query_.sql).returnsRecords);
  });
}
HRESULT QueryDefObject::put_ReturnsRecords(VARIANT_BOOL b) {
  return Member(*this, [&] { Change([&](StoredQuery& query) { query.returnsRecords = b != VARIANT_FALSE; }); });
}
HRESULT QueryDefObject::get_RecordsAffected(LONG* pl) {
  return Get(*this, pl, [&] { return static_cast<LONG>(recordsAffected_); });
}
HRESULT QueryDefObject::get_Fields(dao::Fields** ppflds) {
  return Get(*this, ppflds, [&] {
    // The fields the query's rows would have; a query's Fields takes no
    // Append or Delete.
    std::vector<Ref<FieldDefObject>> fields;
    for (FieldDef& field : db_->FieldsOfSql(query_.sql)) {
      auto object = Make<FieldDefObject>(std::move(field));
      // Joined to no table, these field objects only describe the SQL's result columns.
      object->Join(nullptr);
      fields.push_back(std::move(object));
    }
    return Make<FieldDefsCollection>(
               "DAO.Fields", std::move(fields),
               [](IDispatch*) { Throw(dao::errNotSupported, "a query's fields come from its SQL"); },
               [](const std::string&) { Throw(dao::errNotSupported, "a query's fields come from its SQL"); })
        .Detach();
  });
}
HRESULT QueryDefObject::get_Parameters(dao::Parameters** ppprms) {
  return Get(*this, ppprms, [&] { return NewParameters(this, db_->ShapeOfSql(query_.sql).parameters); });
}
HRESULT QueryDefObject::Close() {
  return Member(*this, [&] { closed_ = true; });
}
HRESULT QueryDefObject::OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    *pprst = OpenRows(OptionalLong(Type).value_or(dao::dbOpenDynaset), OptionalLong(Options).value_or(0)).Detach();
  });
}
Ref<RecordsetObject> QueryDefObject::OpenRows(long type, long options) {
  // Pass-through sends the SQL text with no bound arguments; values_ is used only on the local
  // path below.
  if (IsOdbcConnect(query_.connect) || (options & dao::dbSQLPassThrough))
    return OpenPassThrough(*db_, query_.name, query_.sql, PassThroughConnect(), type, options);
  const std::vector<SqlArgument> arguments = Arguments();
  return db_->OpenSqlRecordset(query_.name, query_.sql, type, options, arguments);
}
HRESULT QueryDefObject::get_MaxRecords(LONG* pl) { return Get(*this, pl, [&] { return static_cast<LONG>(query_.maxRecords); }); }
HRESULT QueryDefObject::put_MaxRecords(LONG l) {
  return Member(*this, [&] {
    if (l < 0) Throw(dao::errInvalidArgument, "MaxRecords");
    Change([&](StoredQuery& query) { query.maxRecords = static_cast<std::int32_t>(l); });
  });
}
SecretText QueryDefObject::PassThroughConnect() const {
  // Example: with nothing put on this object and an empty ODBC connect on the database, the result
  // is a SecretText of query_.connect, the stored text.
  const SecretText& connect = !connect_.Empty() ? connect_ : db_->OdbcConnect();
  return connect.Empty() ? SecretText(std::string(query_.connect)) : connect.Copy();
}
HRESULT QueryDefObject::Execute(VARIANT Options) {
  return Member(*this, [&] {
    const long options = OptionalLong(Options).value_or(0);
    // A query for an ODBC source goes to it as it is (pass-through).
    if (IsOdbcConnect(query_.connect) || (options & dao::dbSQLPassThrough))
      return PassThrough(*db_, query_.sql, PassThroughConnect());
    // recordsAffected_ changes only here; a pass-through run returns earlier and leaves the
    // previous count.
    const std::vector<SqlArgument> arguments = Arguments();
    recordsAffected_ = db_->ExecuteSql(query_.sql, options, arguments);
  });
}
HRESULT QueryDefObject::CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) {
  return Get(*this, pprp, [&] { return NewUserProperty(Name, Type, Value, DDL); });
}

}  // namespace engine
