// Do-nothing stand-ins for DAO's interfaces: every member answers
// E_NOTIMPL, and a fake overrides the members that it serves. Written out
// from platform/dao/DaoInterfaces.h, one stub per interface that the tests
// fake.
#pragma once

#include "direct/tests/ComStub.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo::testing {

// The engine stub that DBEngineFake builds on. The fake replaces only get_Workspaces and
// get_Errors, so any other engine member a caller reaches returns E_NOTIMPL and surfaces as a
// failed HRESULT rather than a silent success.
struct DBEngineStub : ComStub<dao::DBEngine> {
  // No fake in FakeDao.cpp overrides get_Properties, so property access through the engine ends in
  // E_NOTIMPL.
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  // Version, IniPath and the default-user setters answer E_NOTIMPL; the fakes model no engine
  // configuration.
  HRESULT get_Version(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_IniPath(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_IniPath(BSTR path) override { return E_NOTIMPL; }
  HRESULT put_DefaultUser(BSTR user) override { return E_NOTIMPL; }
  HRESULT put_DefaultPassword(BSTR pw) override { return E_NOTIMPL; }
  HRESULT get_LoginTimeout(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT put_LoginTimeout(SHORT s) override { return E_NOTIMPL; }
  // DBEngineFake overrides this to log the call and return a new WorkspacesFake, which is the path
  // to CreateDatabase.
  HRESULT get_Workspaces(dao::Workspaces** ppworks) override { return E_NOTIMPL; }
  // DBEngineFake overrides this without going through the world's Call, so reading Errors after a
  // failure adds no transcript line and cannot itself be made to fail.
  HRESULT get_Errors(dao::Errors** pperrs) override { return E_NOTIMPL; }
  HRESULT Idle(VARIANT Action) override { return E_NOTIMPL; }
  // Compact and repair are left unfaked; a test that needs them must add an override in a fake.
  HRESULT CompactDatabase(BSTR SrcName, BSTR DstName, VARIANT DstConnect, VARIANT Options, VARIANT SrcConnect) override { return E_NOTIMPL; }
  HRESULT RepairDatabase(BSTR Name) override { return E_NOTIMPL; }
  HRESULT RegisterDatabase(BSTR Dsn, BSTR Driver, VARIANT_BOOL Silent, BSTR Attributes) override { return E_NOTIMPL; }
  // CreateWorkspace is not served, so the fakes reach a workspace only through Workspaces.Item.
  HRESULT CreateWorkspace(BSTR Name, BSTR UserName, BSTR Password, dao::Workspace** ppwrk) override { return E_NOTIMPL; }
  HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect, dao::Database** ppdb) override { return E_NOTIMPL; }
  // The engine-level CreateDatabase is not faked; WorkspaceFake serves the workspace-level one.
  HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) override { return E_NOTIMPL; }
  HRESULT FreeLocks() override { return E_NOTIMPL; }
  // Engine transactions stay at E_NOTIMPL, like the workspace and database ones.
  HRESULT BeginTrans() override { return E_NOTIMPL; }
  HRESULT CommitTrans() override { return E_NOTIMPL; }
  HRESULT Rollback() override { return E_NOTIMPL; }
  HRESULT SetDefaultWorkspace(BSTR Name, BSTR Password) override { return E_NOTIMPL; }
  HRESULT SetDataAccessOption(SHORT Option, VARIANT Value) override { return E_NOTIMPL; }
  // ISAMStats and the system database path are unfaked as well.
  HRESULT ISAMStats(LONG StatNum, VARIANT Reset, LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_SystemDB(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_SystemDB(BSTR SystemDBPath) override { return E_NOTIMPL; }
};

// Base of WorkspaceFake, which overrides CreateDatabase alone; names, users, groups and
// transactions all answer E_NOTIMPL.
struct WorkspaceStub : ComStub<dao::Workspace> {
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR Name) override { return E_NOTIMPL; }
  HRESULT get_UserName(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_UserName(BSTR UserName) override { return E_NOTIMPL; }
  HRESULT put_Password(BSTR Password) override { return E_NOTIMPL; }
  HRESULT get_IsolateODBCTrans(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT put_IsolateODBCTrans(SHORT s) override { return E_NOTIMPL; }
  // Databases is not served, so a fake database is reachable only as the result of CreateDatabase.
  HRESULT get_Databases(dao::Databases** ppdbs) override { return E_NOTIMPL; }
  HRESULT get_Users(dao::Users** ppusrs) override { return E_NOTIMPL; }
  HRESULT get_Groups(dao::Groups** ppgrps) override { return E_NOTIMPL; }
  HRESULT BeginTrans() override { return E_NOTIMPL; }
  HRESULT CommitTrans() override { return E_NOTIMPL; }
  // Close is not faked on workspaces, while RecordsetFake does serve Close.
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT Rollback() override { return E_NOTIMPL; }
  // OpenDatabase on a workspace is not faked; the fake world only creates databases.
  HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect, dao::Database** ppdb) override { return E_NOTIMPL; }
  // Served by WorkspaceFake, which logs the name, locale and option, then fails if the name was
  // already created in the same world.
  HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, dao::Database** ppdb) override { return E_NOTIMPL; }
  HRESULT CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, dao::User** ppusr) override { return E_NOTIMPL; }
  HRESULT CreateGroup(VARIANT Name, VARIANT PID, dao::Group** ppgrp) override { return E_NOTIMPL; }
};

// Base of DatabaseFake, which overrides CreateTableDef, get_TableDefs and OpenRecordset; queries,
// relations, replication and Close are left at E_NOTIMPL.
struct DatabaseStub : ComStub<dao::Database> {
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  HRESULT get_CollatingOrder(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_Connect(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_QueryTimeout(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT put_QueryTimeout(SHORT Timeout) override { return E_NOTIMPL; }
  HRESULT get_Transactions(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Updatable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Version(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_RecordsAffected(LONG* pl) override { return E_NOTIMPL; }
  // DatabaseFake returns a new TableDefsFake on each call, and Append is that object's only served
  // member.
  HRESULT get_TableDefs(dao::TableDefs** pptdfs) override { return E_NOTIMPL; }
  HRESULT get_QueryDefs(dao::QueryDefs** ppqdfs) override { return E_NOTIMPL; }
  HRESULT get_Relations(dao::Relations** pprls) override { return E_NOTIMPL; }
  // Recordsets is not served; each OpenRecordset call makes an independent RecordsetFake.
  HRESULT get_Recordsets(dao::Recordsets** pprsts) override { return E_NOTIMPL; }
  HRESULT get_ReplicaID(BSTR* pbstr) override { return E_NOTIMPL; }
  // Database Close is not faked, unlike RecordsetFake's Close.
  HRESULT Close() override { return E_NOTIMPL; }
  // Execute and ExecuteSQL are not faked, so SQL text cannot create tables in the fake world;
  // CreateTableDef is the served route.
  HRESULT Execute(BSTR Query, VARIANT Options) override { return E_NOTIMPL; }
  // DatabaseFake serves this with a RecordsetFake over the world's rows; the name, type and
  // options are logged but not checked.
  HRESULT OpenRecordset(BSTR Name, VARIANT Type, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override { return E_NOTIMPL; }
  HRESULT CreateRelation(VARIANT Name, VARIANT Table, VARIANT ForeignTable, VARIANT Attributes, dao::Relation** pprel) override { return E_NOTIMPL; }
  // DatabaseFake serves this and takes the table's name from the first VARIANT's string.
  HRESULT CreateTableDef(VARIANT Name, VARIANT Attributes, VARIANT SourceTablename, VARIANT Connect, dao::TableDef** pptdf) override { return E_NOTIMPL; }
  HRESULT BeginTrans() override { return E_NOTIMPL; }
  HRESULT CommitTrans() override { return E_NOTIMPL; }
  HRESULT Rollback() override { return E_NOTIMPL; }
  HRESULT get_DesignMasterID(BSTR* pbstr) override { return E_NOTIMPL; }
  // Query definitions are not faked.
  HRESULT CreateQueryDef(VARIANT Name, VARIANT SQLText, dao::QueryDef** ppqdf) override { return E_NOTIMPL; }
  HRESULT put_DesignMasterID(BSTR MasterID) override { return E_NOTIMPL; }
  HRESULT CreateDynaset(BSTR Name, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT CreateSnapshot(BSTR Source, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT DeleteQueryDef(BSTR Name) override { return E_NOTIMPL; }
  HRESULT ExecuteSQL(BSTR SQL, LONG* pl) override { return E_NOTIMPL; }
  HRESULT ListFields(BSTR Name, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT ListTables(dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT OpenQueryDef(BSTR Name, dao::QueryDef** ppqdf) override { return E_NOTIMPL; }
  HRESULT OpenTable(BSTR Name, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT PopulatePartial(BSTR DbPathName) override { return E_NOTIMPL; }
  HRESULT Synchronize(BSTR DbPathName, VARIANT ExchangeType) override { return E_NOTIMPL; }
  HRESULT MakeReplica(BSTR PathName, BSTR Description, VARIANT Options) override { return E_NOTIMPL; }
  HRESULT get_Connection(IDispatch** ppCn) override { return E_NOTIMPL; }
  HRESULT NewPassword(BSTR bstrOld, BSTR bstrNew) override { return E_NOTIMPL; }
};

// Base of TableDefFake, which overrides CreateField and get_Fields; its properties, indexes and
// OpenRecordset answer E_NOTIMPL.
struct TableDefStub : ComStub<dao::TableDef> {
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  HRESULT get_Attributes(LONG* pl) override { return E_NOTIMPL; }
  // put_Attributes is not faked here, so table attributes reach the fake only through
  // CreateTableDef's argument.
  HRESULT put_Attributes(LONG Attributes) override { return E_NOTIMPL; }
  HRESULT get_Connect(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Connect(BSTR Connection) override { return E_NOTIMPL; }
  HRESULT get_DateCreated(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT get_LastUpdated(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR Name) override { return E_NOTIMPL; }
  HRESULT get_SourceTableName(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_SourceTableName(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_Updatable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_ValidationText(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_ValidationText(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_ValidationRule(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_ValidationRule(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_RecordCount(LONG* pl) override { return E_NOTIMPL; }
  // Served by TableDefFake, which returns a new FieldsFake on each call.
  HRESULT get_Fields(dao::Fields** ppflds) override { return E_NOTIMPL; }
  HRESULT get_Indexes(dao::Indexes** ppidxs) override { return E_NOTIMPL; }
  // A table definition cannot open its own recordset; only DatabaseFake's OpenRecordset is served.
  HRESULT OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT RefreshLink() override { return E_NOTIMPL; }
  // Served by TableDefFake; the field's name comes from the first VARIANT's string.
  HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, dao::Field** ppfld) override { return E_NOTIMPL; }
  // Indexes cannot be created on the fake table.
  HRESULT CreateIndex(VARIANT Name, dao::Index** ppidx) override { return E_NOTIMPL; }
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override { return E_NOTIMPL; }
  HRESULT get_ConflictTable(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_ReplicaFilter(VARIANT* pFilter) override { return E_NOTIMPL; }
  HRESULT put_ReplicaFilter(VARIANT Filter) override { return E_NOTIMPL; }
};

// Base of FieldFake, which overrides put_Size and put_Attributes; every getter, including Value
// and Type, answers E_NOTIMPL.
struct FieldStub : ComStub<dao::Field> {
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  HRESULT get_CollatingOrder(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_Type(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT put_Type(SHORT Type) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR Name) override { return E_NOTIMPL; }
  HRESULT get_Size(LONG* pl) override { return E_NOTIMPL; }
  // Served by FieldFake, which logs the size together with the field's name.
  HRESULT put_Size(LONG Size) override { return E_NOTIMPL; }
  HRESULT get_SourceField(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_SourceTable(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_Value(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT put_Value(VARIANT Val) override { return E_NOTIMPL; }
  HRESULT get_Attributes(LONG* pl) override { return E_NOTIMPL; }
  // Served by FieldFake in the same way as put_Size.
  HRESULT put_Attributes(LONG Attr) override { return E_NOTIMPL; }
  HRESULT get_OrdinalPosition(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT put_OrdinalPosition(SHORT Pos) override { return E_NOTIMPL; }
  HRESULT get_ValidationText(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_ValidationText(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_ValidateOnSet(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT put_ValidateOnSet(VARIANT_BOOL b) override { return E_NOTIMPL; }
  HRESULT get_ValidationRule(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_ValidationRule(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_DefaultValue(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT put_DefaultValue(VARIANT var) override { return E_NOTIMPL; }
  HRESULT get_Required(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT put_Required(VARIANT_BOOL b) override { return E_NOTIMPL; }
  HRESULT get_AllowZeroLength(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT put_AllowZeroLength(VARIANT_BOOL b) override { return E_NOTIMPL; }
  HRESULT get_DataUpdatable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_ForeignName(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_ForeignName(BSTR bstr) override { return E_NOTIMPL; }
  // Chunked long-value access is not faked.
  HRESULT AppendChunk(VARIANT Val) override { return E_NOTIMPL; }
  HRESULT GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT FieldSize(LONG* pl) override { return E_NOTIMPL; }
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override { return E_NOTIMPL; }
  HRESULT get_CollectionIndex(SHORT* ps) override { return E_NOTIMPL; }
  HRESULT get_OriginalValue(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT get_VisibleValue(VARIANT* pvar) override { return E_NOTIMPL; }
};

// Base of RecordsetFake, which overrides AddNew, put_Collect, Update, Close, get_EOF, get_BOF,
// MoveNext, MovePrevious and MoveLast; Edit, Delete, MoveFirst, Move, the Find methods and Seek
// stay at E_NOTIMPL.
struct RecordsetStub : ComStub<dao::Recordset> {
  HRESULT get_Properties(dao::Properties** ppprops) override { return E_NOTIMPL; }
  // Served by RecordsetFake, which reports BOF for an empty table or a negative position.
  HRESULT get_BOF(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Bookmark(SAFEARRAY** ppsach) override { return E_NOTIMPL; }
  // The setter takes SAFEARRAY**, the same pointer depth as the getter, to match the base's
  // signature.
  HRESULT put_Bookmark(SAFEARRAY** psach) override { return E_NOTIMPL; }
  HRESULT get_Bookmarkable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_DateCreated(VARIANT* pvar) override { return E_NOTIMPL; }
  // Served by RecordsetFake, which reports EOF for an empty table or a position at the row count.
  HRESULT get_EOF(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Filter(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Filter(BSTR Filter) override { return E_NOTIMPL; }
  HRESULT get_Index(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Index(BSTR bstr) override { return E_NOTIMPL; }
  HRESULT get_LastModified(SAFEARRAY** ppsa) override { return E_NOTIMPL; }
  HRESULT get_LastUpdated(VARIANT* pvar) override { return E_NOTIMPL; }
  HRESULT get_LockEdits(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT put_LockEdits(VARIANT_BOOL Lock) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_NoMatch(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Sort(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT put_Sort(BSTR Sort) override { return E_NOTIMPL; }
  HRESULT get_Transactions(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Type(SHORT* ps) override { return E_NOTIMPL; }
  // RecordCount is not served, so the number of fake rows can only be seen by moving through them.
  HRESULT get_RecordCount(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_Updatable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_Restartable(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT get_ValidationText(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_ValidationRule(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_CacheStart(SAFEARRAY** ppsa) override { return E_NOTIMPL; }
  HRESULT put_CacheStart(SAFEARRAY** psa) override { return E_NOTIMPL; }
  HRESULT get_CacheSize(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_CacheSize(LONG CacheSize) override { return E_NOTIMPL; }
  HRESULT get_PercentPosition(FLOAT* pd) override { return E_NOTIMPL; }
  HRESULT put_PercentPosition(FLOAT Position) override { return E_NOTIMPL; }
  HRESULT get_AbsolutePosition(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_AbsolutePosition(LONG Position) override { return E_NOTIMPL; }
  HRESULT get_EditMode(SHORT* pi) override { return E_NOTIMPL; }
  HRESULT get_ODBCFetchCount(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_ODBCFetchDelay(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_Parent(dao::Database** pdb) override { return E_NOTIMPL; }
  HRESULT get_Fields(dao::Fields** ppflds) override { return E_NOTIMPL; }
  HRESULT get_StillExecuting(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  // CancelUpdate is not served, so a pending AddNew in RecordsetFake can be ended only by Update.
  HRESULT CancelUpdate() override { return E_NOTIMPL; }
  // Served by RecordsetFake; it starts a new row and clears any value collected before.
  HRESULT AddNew() override { return E_NOTIMPL; }
  // Served by RecordsetFake, which only logs the call.
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT Edit() override { return E_NOTIMPL; }
  HRESULT FindFirst(BSTR Criteria) override { return E_NOTIMPL; }
  HRESULT FindLast(BSTR Criteria) override { return E_NOTIMPL; }
  HRESULT FindNext(BSTR Criteria) override { return E_NOTIMPL; }
  HRESULT FindPrevious(BSTR Criteria) override { return E_NOTIMPL; }
  // MoveFirst is left unfaked; RecordsetFake serves MoveLast, MoveNext and MovePrevious.
  HRESULT MoveFirst() override { return E_NOTIMPL; }
  HRESULT MoveLast() override { return E_NOTIMPL; }
  HRESULT MoveNext() override { return E_NOTIMPL; }
  HRESULT MovePrevious() override { return E_NOTIMPL; }
  // Seek takes a comparison string and thirteen key VARIANTs, all by value.
  HRESULT Seek(BSTR Comparison, VARIANT Key1, VARIANT Key2, VARIANT Key3, VARIANT Key4, VARIANT Key5, VARIANT Key6, VARIANT Key7, VARIANT Key8, VARIANT Key9, VARIANT Key10, VARIANT Key11, VARIANT Key12, VARIANT Key13) override { return E_NOTIMPL; }
  // Served by RecordsetFake, which appends the collected value to the world's rows.
  HRESULT Update() override { return E_NOTIMPL; }
  HRESULT Clone(dao::Recordset** pprst) override { return E_NOTIMPL; }
  HRESULT Requery(VARIANT NewQueryDef) override { return E_NOTIMPL; }
  HRESULT Move(LONG Rows, VARIANT StartBookmark) override { return E_NOTIMPL; }
  HRESULT FillCache(VARIANT Rows, VARIANT StartBookmark) override { return E_NOTIMPL; }
  // get_Collect stays unfaked, so values written through put_Collect cannot be read back from the
  // recordset; they are visible only in the world's rows.
  HRESULT get_Collect(VARIANT Item, VARIANT* pvar) override { return E_NOTIMPL; }
  // Served by RecordsetFake, which accepts a BSTR value for the item TextField only, and only
  // after AddNew.
  HRESULT put_Collect(VARIANT Item, VARIANT value) override { return E_NOTIMPL; }
  HRESULT CopyQueryDef(dao::QueryDef** ppqdf) override { return E_NOTIMPL; }
  HRESULT Cancel() override { return E_NOTIMPL; }
  HRESULT NextRecordset(VARIANT_BOOL* pb) override { return E_NOTIMPL; }
  HRESULT GetRows(VARIANT NumRows, VARIANT* pvar) override { return E_NOTIMPL; }
};

// Base of ErrorFake, which overrides get_Number and get_Description; Source, HelpFile and
// HelpContext answer E_NOTIMPL.
struct ErrorStub : ComStub<dao::Error> {
  // ErrorFake returns the number it was built with.
  HRESULT get_Number(LONG* pl) override { return E_NOTIMPL; }
  HRESULT get_Source(BSTR* pbstr) override { return E_NOTIMPL; }
  // ErrorFake returns its stored text as a new BSTR.
  HRESULT get_Description(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_HelpFile(BSTR* pbstr) override { return E_NOTIMPL; }
  HRESULT get_HelpContext(LONG* pl) override { return E_NOTIMPL; }
};

// The collection stubs share one shape: a SHORT count, an enumerator, Refresh, Append of an
// IDispatch, Delete by name and get_Item by VARIANT key. WorkspacesFake overrides get_Item alone
// and hands out a new WorkspaceFake for any key.
struct WorkspacesStub : ComStub<dao::Workspaces> {
  HRESULT get_Count(SHORT* c) override { return E_NOTIMPL; }
  // No fake overrides _NewEnum, so collections can only be walked through count and item.
  HRESULT _NewEnum(IUnknown** ppunk) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  // Append takes any IDispatch; the Append fakes use dynamic_cast to find the name of their own
  // fake type.
  HRESULT Append(IDispatch* Object) override { return E_NOTIMPL; }
  HRESULT Delete(BSTR Name) override { return E_NOTIMPL; }
  // WorkspacesFake logs the key and otherwise ignores its value.
  HRESULT get_Item(VARIANT Item, dao::Workspace** ppobj) override { return E_NOTIMPL; }
};

// Base of TableDefsFake, which overrides only Append and logs the appended table's name.
struct TableDefsStub : ComStub<dao::TableDefs> {
  HRESULT get_Count(SHORT* c) override { return E_NOTIMPL; }
  HRESULT _NewEnum(IUnknown** ppunk) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Append(IDispatch* Object) override { return E_NOTIMPL; }
  HRESULT Delete(BSTR Name) override { return E_NOTIMPL; }
  HRESULT get_Item(VARIANT Item, dao::TableDef** ppobj) override { return E_NOTIMPL; }
};

// Base of FieldsFake, which overrides only Append and logs the appended field's name.
struct FieldsStub : ComStub<dao::Fields> {
  HRESULT get_Count(SHORT* c) override { return E_NOTIMPL; }
  HRESULT _NewEnum(IUnknown** ppunk) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Append(IDispatch* Object) override { return E_NOTIMPL; }
  HRESULT Delete(BSTR Name) override { return E_NOTIMPL; }
  HRESULT get_Item(VARIANT Item, dao::Field** ppobj) override { return E_NOTIMPL; }
};

// Base of ErrorsFake, which answers get_Count and get_Item from the single error stored in the
// world.
struct ErrorsStub : ComStub<dao::Errors> {
  // ErrorsFake gives 0 or 1 here.
  HRESULT get_Count(SHORT* c) override { return E_NOTIMPL; }
  HRESULT _NewEnum(IUnknown** ppunk) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Append(IDispatch* Object) override { return E_NOTIMPL; }
  HRESULT Delete(BSTR Name) override { return E_NOTIMPL; }
  // ErrorsFake accepts only a VT_I2 index of 0, and only while an error is stored.
  HRESULT get_Item(VARIANT Item, dao::Error** ppobj) override { return E_NOTIMPL; }
};

}  // namespace rapalo::testing
