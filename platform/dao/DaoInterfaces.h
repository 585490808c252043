// DAO's interfaces, declared in function table order.
//
// Every interface is dual: slots 0-2 are IUnknown, 3-6 IDispatch. The slot of
// each member is written beside it. The conventions of platform/ole/Unknown.h
// hold for every member: HRESULT results, out-pointers AddRef'd for the caller
// and null on failure, BSTR in-arguments borrowed, VARIANTs by value,
// VARIANT_BOOL -1/0, and DAO's errors as 0x800A0000 | number.
//
// Objects: slot 7 is the Properties getter.
// Collections: 7 Count, 8 _NewEnum, 9 Refresh, 10 Append (the member's
// interface), 11 Delete (the member's name), 12 Item (a position from 0 as an
// integer VARIANT, or a name as a VT_BSTR, compared without regard to case).
// Collections that take no members answer Append and Delete with DAO's
// error 3251.
//
// "long" in DAO is 32 bits: LONG here.
#pragma once

#include "platform/ole/SafeArray.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"

namespace dao {

// Every type is declared ahead because collections name element types, as in
// TypedCollection<Property>, and objects return collections and one another before those types are
// defined.
struct Properties;
struct Property;
struct Errors;
struct Error;
struct Workspaces;
struct Workspace;
struct Databases;
struct Database;
struct TableDefs;
struct TableDef;
struct Fields;
struct Field;
struct Indexes;
struct Index;
struct Recordsets;
struct Recordset;
struct QueryDefs;
struct QueryDef;
struct Parameters;
struct Parameter;
struct Relations;
struct Relation;
struct Users;
struct User;
struct Groups;
struct Group;

// ---------------------------------------------------------------- collections

struct Collection : IDispatch {
  // Collection's members take slots 7-9, right after IDispatch's seven; adding, removing or
  // reordering a virtual here moves every slot of every interface derived below it.
  virtual HRESULT get_Count(SHORT* c) = 0;                  // 7
  virtual HRESULT _NewEnum(IUnknown** ppunk) = 0;           // 8
  virtual HRESULT Refresh() = 0;                            // 9
};

struct DynaCollection : Collection {
  // Every typed collection inherits Append and Delete, even those that take no members, so Item
  // lands at slot 12 in all of them.
  virtual HRESULT Append(IDispatch* Object) = 0;            // 10
  virtual HRESULT Delete(BSTR Name) = 0;                    // 11
};

// Item at slot 12, typed by element.
template <class Element>
struct TypedCollection : DynaCollection {
  // Each instantiation adds only this slot, so all thirteen collection types below share one
  // layout and differ only in the pointer type ppobj receives.
  virtual HRESULT get_Item(VARIANT Item, Element** ppobj) = 0;  // 12
};

// These empty structs give each collection its own name for the forward declarations and getters;
// they add no slots.
struct Properties : TypedCollection<Property> {};
struct Errors : TypedCollection<Error> {};
struct Workspaces : TypedCollection<Workspace> {};
struct Databases : TypedCollection<Database> {};
struct TableDefs : TypedCollection<TableDef> {};
struct Fields : TypedCollection<Field> {};
struct Indexes : TypedCollection<Index> {};
struct Recordsets : TypedCollection<Recordset> {};
struct QueryDefs : TypedCollection<QueryDef> {};
struct Parameters : TypedCollection<Parameter> {};
struct Relations : TypedCollection<Relation> {};
struct Users : TypedCollection<User> {};
struct Groups : TypedCollection<Group> {};

// -------------------------------------------------------------------- objects

// Every object but Error begins with its Properties getter.
struct DaoObject : IDispatch {
  // get_Properties is slot 7 of every DaoObject, so each object's own members start at 8.
  virtual HRESULT get_Properties(Properties** ppprops) = 0;  // 7
};

struct Property : DaoObject {
  virtual HRESULT get_Value(VARIANT* pval) = 0;             // 8
  virtual HRESULT put_Value(VARIANT val) = 0;               // 9
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 10
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 11
  // Type is a SHORT, the width of the DataTypeEnum constants such as dbText.
  virtual HRESULT get_Type(SHORT* ptype) = 0;               // 12
  virtual HRESULT put_Type(SHORT type) = 0;                 // 13
  virtual HRESULT get_Inherited(VARIANT_BOOL* pb) = 0;      // 14
};

// An entry of DBEngine.Errors: the last failure, described.
struct Error : IDispatch {
  // Error derives from IDispatch, not DaoObject, so it has no Properties getter and Number takes
  // slot 7; Number is a LONG that carries DAO numbers such as 3021.
  virtual HRESULT get_Number(LONG* pl) = 0;                 // 7
  virtual HRESULT get_Source(BSTR* pbstr) = 0;              // 8
  virtual HRESULT get_Description(BSTR* pbstr) = 0;         // 9
  virtual HRESULT get_HelpFile(BSTR* pbstr) = 0;            // 10
  virtual HRESULT get_HelpContext(LONG* pl) = 0;            // 11
};

struct DBEngine : DaoObject {
  // IniPath has a getter and a setter, but DefaultUser and DefaultPassword have only setters.
  virtual HRESULT get_Version(BSTR* pbstr) = 0;             // 8
  virtual HRESULT get_IniPath(BSTR* pbstr) = 0;             // 9
  virtual HRESULT put_IniPath(BSTR path) = 0;               // 10
  virtual HRESULT put_DefaultUser(BSTR user) = 0;           // 11
  virtual HRESULT put_DefaultPassword(BSTR pw) = 0;         // 12
  virtual HRESULT get_LoginTimeout(SHORT* ps) = 0;          // 13
  virtual HRESULT put_LoginTimeout(SHORT s) = 0;            // 14
  // The tree of collections starts here: Workspaces leads to Databases, and each Database leads to
  // its TableDefs, QueryDefs, Relations and Recordsets.
  virtual HRESULT get_Workspaces(Workspaces** ppworks) = 0; // 15
  virtual HRESULT get_Errors(Errors** pperrs) = 0;          // 16
  // Action is a VARIANT; dbFreeLocks in DaoConstants.h is the idle action value defined for it.
  virtual HRESULT Idle(VARIANT Action) = 0;                 // 17
  // Options carries DatabaseTypeEnum bits such as dbEncrypt or dbVersion30; the connect strings
  // come as VARIANTs, while the names are BSTRs.
  virtual HRESULT CompactDatabase(BSTR SrcName, BSTR DstName, VARIANT DstConnect, VARIANT Options,
                                  VARIANT SrcConnect) = 0;  // 18
  virtual HRESULT RepairDatabase(BSTR Name) = 0;            // 19
  virtual HRESULT RegisterDatabase(BSTR Dsn, BSTR Driver, VARIANT_BOOL Silent, BSTR Attributes) = 0;  // 20
  virtual HRESULT CreateWorkspace(BSTR Name, BSTR UserName, BSTR Password, Workspace** ppwrk) = 0;    // 21
  // OpenDatabase, CreateDatabase and the transaction calls share names with Workspace's but sit in
  // DBEngine's own slots, so each is called through the table of the interface it was reached by.
  virtual HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                               Database** ppdb) = 0;        // 22
  virtual HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, Database** ppdb) = 0;        // 23
  virtual HRESULT FreeLocks() = 0;                          // 24
  virtual HRESULT BeginTrans() = 0;                         // 25
  virtual HRESULT CommitTrans() = 0;                        // 26
  virtual HRESULT Rollback() = 0;                           // 27
  virtual HRESULT SetDefaultWorkspace(BSTR Name, BSTR Password) = 0;  // 28
  // Option is a SHORT, the width of the SetOptionEnum constants such as dbLockRetry (57); Value is
  // a VARIANT.
  virtual HRESULT SetDataAccessOption(SHORT Option, VARIANT Value) = 0;  // 29
  virtual HRESULT ISAMStats(LONG StatNum, VARIANT Reset, LONG* pl) = 0;  // 30
  virtual HRESULT get_SystemDB(BSTR* pbstr) = 0;            // 31
  virtual HRESULT put_SystemDB(BSTR SystemDBPath) = 0;      // 32
};

struct Workspace : DaoObject {
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT put_Name(BSTR Name) = 0;                  // 9
  virtual HRESULT get_UserName(BSTR* pbstr) = 0;            // 10
  virtual HRESULT put_UserName(BSTR UserName) = 0;          // 11
  // Password has a setter at 12 and no getter.
  virtual HRESULT put_Password(BSTR Password) = 0;          // 12
  virtual HRESULT get_IsolateODBCTrans(SHORT* ps) = 0;      // 13
  virtual HRESULT put_IsolateODBCTrans(SHORT s) = 0;        // 14
  virtual HRESULT get_Databases(Databases** ppdbs) = 0;     // 15
  virtual HRESULT get_Users(Users** ppusrs) = 0;            // 16
  virtual HRESULT get_Groups(Groups** ppgrps) = 0;          // 17
  // Close sits at 20, between CommitTrans and Rollback; the order is the function table's, so it
  // must not be regrouped.
  virtual HRESULT BeginTrans() = 0;                         // 18
  virtual HRESULT CommitTrans() = 0;                        // 19
  virtual HRESULT Close() = 0;                              // 20
  virtual HRESULT Rollback() = 0;                           // 21
  virtual HRESULT OpenDatabase(BSTR Name, VARIANT Exclusive, VARIANT ReadOnly, VARIANT Connect,
                               Database** ppdb) = 0;        // 22
  virtual HRESULT CreateDatabase(BSTR Name, BSTR Locale, VARIANT Option, Database** ppdb) = 0;  // 23
  // CreateUser and CreateGroup take Name, PID and Password as VARIANTs, unlike the BSTR setters on
  // User and Group.
  virtual HRESULT CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, User** ppusr) = 0;    // 24
  virtual HRESULT CreateGroup(VARIANT Name, VARIANT PID, Group** ppgrp) = 0;                    // 25
};

// Database's slots run from 8 to 46; its Close at 22 is its own and is not Workspace's Close at
// 20.
struct Database : DaoObject {
  virtual HRESULT get_CollatingOrder(LONG* pl) = 0;         // 8
  virtual HRESULT get_Connect(BSTR* pbstr) = 0;             // 9
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 10
  virtual HRESULT get_QueryTimeout(SHORT* ps) = 0;          // 11
  virtual HRESULT put_QueryTimeout(SHORT Timeout) = 0;      // 12
  virtual HRESULT get_Transactions(VARIANT_BOOL* pb) = 0;   // 13
  virtual HRESULT get_Updatable(VARIANT_BOOL* pb) = 0;      // 14
  virtual HRESULT get_Version(BSTR* pbstr) = 0;             // 15
  virtual HRESULT get_RecordsAffected(LONG* pl) = 0;        // 16
  virtual HRESULT get_TableDefs(TableDefs** pptdfs) = 0;    // 17
  virtual HRESULT get_QueryDefs(QueryDefs** ppqdfs) = 0;    // 18
  virtual HRESULT get_Relations(Relations** pprls) = 0;     // 19
  virtual HRESULT get_Recordsets(Recordsets** pprsts) = 0;  // 20
  virtual HRESULT get_ReplicaID(BSTR* pbstr) = 0;           // 21
  virtual HRESULT Close() = 0;                              // 22
  // Options takes RecordsetOptionEnum bits such as dbFailOnError (128), ORed into one VARIANT.
  virtual HRESULT Execute(BSTR Query, VARIANT Options) = 0; // 23
  // Type takes a RecordsetTypeEnum value such as dbOpenTable or dbOpenSnapshot, and Options takes
  // the same option bits as Execute; both are VARIANTs.
  virtual HRESULT OpenRecordset(BSTR Name, VARIANT Type, VARIANT Options, Recordset** pprst) = 0;  // 24
  virtual HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL,
                                 Property** pprp) = 0;      // 25
  virtual HRESULT CreateRelation(VARIANT Name, VARIANT Table, VARIANT ForeignTable, VARIANT Attributes,
                                 Relation** pprel) = 0;     // 26
  // Attributes takes TableDefAttributeEnum bits; SourceTablename and Connect are VARIANTs here,
  // although TableDef's own setters take BSTRs.
  virtual HRESULT CreateTableDef(VARIANT Name, VARIANT Attributes, VARIANT SourceTablename, VARIANT Connect,
                                 TableDef** pptdf) = 0;     // 27
  virtual HRESULT BeginTrans() = 0;                         // 28
  virtual HRESULT CommitTrans() = 0;                        // 29
  virtual HRESULT Rollback() = 0;                           // 30
  // DesignMasterID's getter is slot 31 and its setter is 33, with CreateQueryDef between them at
  // 32; pairs are not always adjacent, so each slot number must be read rather than inferred.
  virtual HRESULT get_DesignMasterID(BSTR* pbstr) = 0;      // 31
  virtual HRESULT CreateQueryDef(VARIANT Name, VARIANT SQLText, QueryDef** ppqdf) = 0;  // 32
  virtual HRESULT put_DesignMasterID(BSTR MasterID) = 0;    // 33
  // CreateDynaset, CreateSnapshot, ListFields, ListTables and OpenTable also hand back a
  // Recordset, each through its own slot from 34 to 45.
  virtual HRESULT CreateDynaset(BSTR Name, VARIANT Options, Recordset** pprst) = 0;   // 34
  virtual HRESULT CreateSnapshot(BSTR Source, VARIANT Options, Recordset** pprst) = 0; // 35
  virtual HRESULT DeleteQueryDef(BSTR Name) = 0;            // 36
  // ExecuteSQL takes the text as a BSTR and has a LONG out-pointer, while Execute has none.
  virtual HRESULT ExecuteSQL(BSTR SQL, LONG* pl) = 0;       // 37
  virtual HRESULT ListFields(BSTR Name, Recordset** pprst) = 0;  // 38
  virtual HRESULT ListTables(Recordset** pprst) = 0;        // 39
  virtual HRESULT OpenQueryDef(BSTR Name, QueryDef** ppqdf) = 0;  // 40
  virtual HRESULT OpenTable(BSTR Name, VARIANT Options, Recordset** pprst) = 0;  // 41
  virtual HRESULT PopulatePartial(BSTR DbPathName) = 0;     // 42
  virtual HRESULT Synchronize(BSTR DbPathName, VARIANT ExchangeType) = 0;  // 43
  virtual HRESULT MakeReplica(BSTR PathName, BSTR Description, VARIANT Options) = 0;  // 44
  // Connection comes back as a plain IDispatch, not a typed DAO interface.
  virtual HRESULT get_Connection(IDispatch** ppCn) = 0;     // 45
  virtual HRESULT NewPassword(BSTR bstrOld, BSTR bstrNew) = 0;  // 46
};

struct TableDef : DaoObject {
  // Attributes is a LONG of TableDefAttributeEnum bits; dbSystemObject sets the top bit, so the
  // LONG reads as negative.
  virtual HRESULT get_Attributes(LONG* pl) = 0;             // 8
  virtual HRESULT put_Attributes(LONG Attributes) = 0;      // 9
  virtual HRESULT get_Connect(BSTR* pbstr) = 0;             // 10
  virtual HRESULT put_Connect(BSTR Connection) = 0;         // 11
  virtual HRESULT get_DateCreated(VARIANT* pvar) = 0;       // 12
  virtual HRESULT get_LastUpdated(VARIANT* pvar) = 0;       // 13
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 14
  virtual HRESULT put_Name(BSTR Name) = 0;                  // 15
  virtual HRESULT get_SourceTableName(BSTR* pbstr) = 0;     // 16
  virtual HRESULT put_SourceTableName(BSTR bstr) = 0;       // 17
  virtual HRESULT get_Updatable(VARIANT_BOOL* pb) = 0;      // 18
  virtual HRESULT get_ValidationText(BSTR* pbstr) = 0;      // 19
  virtual HRESULT put_ValidationText(BSTR bstr) = 0;        // 20
  virtual HRESULT get_ValidationRule(BSTR* pbstr) = 0;      // 21
  virtual HRESULT put_ValidationRule(BSTR bstr) = 0;        // 22
  // RecordCount is a 32-bit LONG, while the recordset models count rows in std::int64_t.
  virtual HRESULT get_RecordCount(LONG* pl) = 0;            // 23
  virtual HRESULT get_Fields(Fields** ppflds) = 0;          // 24
  virtual HRESULT get_Indexes(Indexes** ppidxs) = 0;        // 25
  // Unlike Database.OpenRecordset it takes no Name; Type and Options are the same VARIANTs.
  virtual HRESULT OpenRecordset(VARIANT Type, VARIANT Options, Recordset** pprst) = 0;  // 26
  virtual HRESULT RefreshLink() = 0;                        // 27
  // Type takes a DataTypeEnum value such as dbLong (4), passed in a VARIANT, and so does Size.
  virtual HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, Field** ppfld) = 0;  // 28
  virtual HRESULT CreateIndex(VARIANT Name, Index** ppidx) = 0;  // 29
  virtual HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL,
                                 Property** pprp) = 0;      // 30
  virtual HRESULT get_ConflictTable(BSTR* pbstr) = 0;       // 31
  virtual HRESULT get_ReplicaFilter(VARIANT* pFilter) = 0;  // 32
  virtual HRESULT put_ReplicaFilter(VARIANT Filter) = 0;    // 33
};

struct Field : DaoObject {
  virtual HRESULT get_CollatingOrder(LONG* pl) = 0;         // 8
  // get_Type and put_Type pass a SHORT, the width of the DataTypeEnum constants in DaoConstants.h.
  virtual HRESULT get_Type(SHORT* ps) = 0;                  // 9
  virtual HRESULT put_Type(SHORT Type) = 0;                 // 10
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 11
  virtual HRESULT put_Name(BSTR Name) = 0;                  // 12
  virtual HRESULT get_Size(LONG* pl) = 0;                   // 13
  virtual HRESULT put_Size(LONG Size) = 0;                  // 14
  virtual HRESULT get_SourceField(BSTR* pbstr) = 0;         // 15
  virtual HRESULT get_SourceTable(BSTR* pbstr) = 0;         // 16
  // Value is read and written through slots 17 and 18; Recordset also gives field values through
  // get_Collect and put_Collect.
  virtual HRESULT get_Value(VARIANT* pvar) = 0;             // 17
  virtual HRESULT put_Value(VARIANT Val) = 0;               // 18
  // Attributes is a LONG of FieldAttributeEnum bits such as dbAutoIncrField (16); dbDescending
  // shares value 1 with dbFixedField.
  virtual HRESULT get_Attributes(LONG* pl) = 0;             // 19
  virtual HRESULT put_Attributes(LONG Attr) = 0;            // 20
  virtual HRESULT get_OrdinalPosition(SHORT* ps) = 0;       // 21
  virtual HRESULT put_OrdinalPosition(SHORT Pos) = 0;       // 22
  virtual HRESULT get_ValidationText(BSTR* pbstr) = 0;      // 23
  virtual HRESULT put_ValidationText(BSTR bstr) = 0;        // 24
  virtual HRESULT get_ValidateOnSet(VARIANT_BOOL* pb) = 0;  // 25
  virtual HRESULT put_ValidateOnSet(VARIANT_BOOL b) = 0;    // 26
  virtual HRESULT get_ValidationRule(BSTR* pbstr) = 0;      // 27
  virtual HRESULT put_ValidationRule(BSTR bstr) = 0;        // 28
  virtual HRESULT get_DefaultValue(VARIANT* pvar) = 0;      // 29
  virtual HRESULT put_DefaultValue(VARIANT var) = 0;        // 30
  virtual HRESULT get_Required(VARIANT_BOOL* pb) = 0;       // 31
  virtual HRESULT put_Required(VARIANT_BOOL b) = 0;         // 32
  virtual HRESULT get_AllowZeroLength(VARIANT_BOOL* pb) = 0;  // 33
  virtual HRESULT put_AllowZeroLength(VARIANT_BOOL b) = 0;  // 34
  virtual HRESULT get_DataUpdatable(VARIANT_BOOL* pb) = 0;  // 35
  virtual HRESULT get_ForeignName(BSTR* pbstr) = 0;         // 36
  virtual HRESULT put_ForeignName(BSTR bstr) = 0;           // 37
  virtual HRESULT AppendChunk(VARIANT Val) = 0;             // 38
  // Offset and Bytes are signed 32-bit LONGs, so neither can exceed 2147483647.
  virtual HRESULT GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) = 0;  // 39
  virtual HRESULT FieldSize(LONG* pl) = 0;                  // 40
  virtual HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL,
                                 Property** pprp) = 0;      // 41
  // CollectionIndex, OriginalValue and VisibleValue come after CreateProperty at 42-44; a member
  // added to Field can only go at 45 or later without moving these.
  virtual HRESULT get_CollectionIndex(SHORT* ps) = 0;       // 42
  virtual HRESULT get_OriginalValue(VARIANT* pvar) = 0;     // 43
  virtual HRESULT get_VisibleValue(VARIANT* pvar) = 0;      // 44
};

struct Index : DaoObject {
  // Unique, Clustered, Required, IgnoreNulls and Primary are each a getter and setter pair of
  // VARIANT_BOOLs at 11-20; Foreign at 10 has only a getter.
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 9
  virtual HRESULT get_Foreign(VARIANT_BOOL* pb) = 0;        // 10
  virtual HRESULT get_Unique(VARIANT_BOOL* pb) = 0;         // 11
  virtual HRESULT put_Unique(VARIANT_BOOL b) = 0;           // 12
  virtual HRESULT get_Clustered(VARIANT_BOOL* pb) = 0;      // 13
  virtual HRESULT put_Clustered(VARIANT_BOOL b) = 0;        // 14
  virtual HRESULT get_Required(VARIANT_BOOL* pb) = 0;       // 15
  virtual HRESULT put_Required(VARIANT_BOOL b) = 0;         // 16
  virtual HRESULT get_IgnoreNulls(VARIANT_BOOL* pb) = 0;    // 17
  virtual HRESULT put_IgnoreNulls(VARIANT_BOOL b) = 0;      // 18
  virtual HRESULT get_Primary(VARIANT_BOOL* pb) = 0;        // 19
  virtual HRESULT put_Primary(VARIANT_BOOL b) = 0;          // 20
  virtual HRESULT get_DistinctCount(LONG* pl) = 0;          // 21
  // The index's Fields collection as VT_DISPATCH holding a Fields interface.
  virtual HRESULT get_Fields(VARIANT* pv) = 0;              // 22
  // A text "a;-b;+c" names the fields, "-" for descending.
  virtual HRESULT put_Fields(VARIANT v) = 0;                // 23
  virtual HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, Field** ppfld) = 0;  // 24
  virtual HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL,
                                 Property** pprp) = 0;      // 25
};

struct Recordset : DaoObject {
  virtual HRESULT get_BOF(VARIANT_BOOL* pb) = 0;            // 8
  // Bookmarks are one-dimensional VT_UI1 SAFEARRAYs; the getter's array
  // belongs to the caller, the setter's is borrowed.
  virtual HRESULT get_Bookmark(SAFEARRAY** ppsach) = 0;     // 9
  // The setter takes a SAFEARRAY** rather than a SAFEARRAY*, the same shape as put_CacheStart at
  // 34.
  virtual HRESULT put_Bookmark(SAFEARRAY** psach) = 0;      // 10
  virtual HRESULT get_Bookmarkable(VARIANT_BOOL* pb) = 0;   // 11
  virtual HRESULT get_DateCreated(VARIANT* pvar) = 0;       // 12
  virtual HRESULT get_EOF(VARIANT_BOOL* pb) = 0;            // 13
  virtual HRESULT get_Filter(BSTR* pbstr) = 0;              // 14
  virtual HRESULT put_Filter(BSTR Filter) = 0;              // 15
  virtual HRESULT get_Index(BSTR* pbstr) = 0;               // 16
  virtual HRESULT put_Index(BSTR bstr) = 0;                 // 17
  virtual HRESULT get_LastModified(SAFEARRAY** ppsa) = 0;   // 18
  virtual HRESULT get_LastUpdated(VARIANT* pvar) = 0;       // 19
  virtual HRESULT get_LockEdits(VARIANT_BOOL* pb) = 0;      // 20
  virtual HRESULT put_LockEdits(VARIANT_BOOL Lock) = 0;     // 21
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 22
  virtual HRESULT get_NoMatch(VARIANT_BOOL* pb) = 0;        // 23
  virtual HRESULT get_Sort(BSTR* pbstr) = 0;                // 24
  virtual HRESULT put_Sort(BSTR Sort) = 0;                  // 25
  virtual HRESULT get_Transactions(VARIANT_BOOL* pb) = 0;   // 26
  // Type returns a RecordsetTypeEnum value such as dbOpenTable (1) as a SHORT.
  virtual HRESULT get_Type(SHORT* ps) = 0;                  // 27
  virtual HRESULT get_RecordCount(LONG* pl) = 0;            // 28
  virtual HRESULT get_Updatable(VARIANT_BOOL* pb) = 0;      // 29
  virtual HRESULT get_Restartable(VARIANT_BOOL* pb) = 0;    // 30
  virtual HRESULT get_ValidationText(BSTR* pbstr) = 0;      // 31
  virtual HRESULT get_ValidationRule(BSTR* pbstr) = 0;      // 32
  virtual HRESULT get_CacheStart(SAFEARRAY** ppsa) = 0;     // 33
  virtual HRESULT put_CacheStart(SAFEARRAY** psa) = 0;      // 34
  virtual HRESULT get_CacheSize(LONG* pl) = 0;              // 35
  virtual HRESULT put_CacheSize(LONG CacheSize) = 0;        // 36
  virtual HRESULT get_PercentPosition(FLOAT* pd) = 0;       // 37
  virtual HRESULT put_PercentPosition(FLOAT Position) = 0;  // 38
  // AbsolutePosition is a LONG; RecordsetModel's own AbsolutePosition counts from 0 and is -1 off
  // a live row.
  virtual HRESULT get_AbsolutePosition(LONG* pl) = 0;       // 39
  virtual HRESULT put_AbsolutePosition(LONG Position) = 0;  // 40
  // EditMode returns dbEditNone (0), dbEditInProgress (1) or dbEditAdd (2) as a SHORT.
  virtual HRESULT get_EditMode(SHORT* pi) = 0;              // 41
  virtual HRESULT get_ODBCFetchCount(LONG* pl) = 0;         // 42
  virtual HRESULT get_ODBCFetchDelay(LONG* pl) = 0;         // 43
  // Parent returns a Database, not a DaoObject, so the caller gets the typed interface.
  virtual HRESULT get_Parent(Database** pdb) = 0;           // 44
  virtual HRESULT get_Fields(Fields** ppflds) = 0;          // 45
  virtual HRESULT get_StillExecuting(VARIANT_BOOL* pb) = 0; // 46
  // CancelUpdate, AddNew, Edit and Update sit at 47, 48, 52 and 62, not side by side.
  virtual HRESULT CancelUpdate() = 0;                       // 47
  virtual HRESULT AddNew() = 0;                             // 48
  virtual HRESULT Close() = 0;                              // 49
  virtual HRESULT OpenRecordset(VARIANT Type, VARIANT Options, Recordset** pprst) = 0;  // 50
  virtual HRESULT Delete() = 0;                             // 51
  virtual HRESULT Edit() = 0;                               // 52
  virtual HRESULT FindFirst(BSTR Criteria) = 0;             // 53
  virtual HRESULT FindLast(BSTR Criteria) = 0;              // 54
  virtual HRESULT FindNext(BSTR Criteria) = 0;              // 55
  virtual HRESULT FindPrevious(BSTR Criteria) = 0;          // 56
  virtual HRESULT MoveFirst() = 0;                          // 57
  virtual HRESULT MoveLast() = 0;                           // 58
  virtual HRESULT MoveNext() = 0;                           // 59
  virtual HRESULT MovePrevious() = 0;                       // 60
  // Seek takes the comparison as a BSTR and thirteen key VARIANTs, Key1 to Key13, all by value;
  // RecordsetModel's Seek models one key with a Comparison enum.
  virtual HRESULT Seek(BSTR Comparison, VARIANT Key1, VARIANT Key2, VARIANT Key3, VARIANT Key4, VARIANT Key5,
                       VARIANT Key6, VARIANT Key7, VARIANT Key8, VARIANT Key9, VARIANT Key10, VARIANT Key11,
                       VARIANT Key12, VARIANT Key13) = 0;   // 61
  virtual HRESULT Update() = 0;                             // 62
  // Clone gives a second Recordset; several RecordsetModels can likewise hold a reference to one
  // TableModel.
  virtual HRESULT Clone(Recordset** pprst) = 0;             // 63
  virtual HRESULT Requery(VARIANT NewQueryDef) = 0;         // 64
  // Rows is a signed LONG, so it can be negative; StartBookmark comes as a VARIANT rather than the
  // SAFEARRAY** of put_Bookmark.
  virtual HRESULT Move(LONG Rows, VARIANT StartBookmark) = 0;  // 65
  virtual HRESULT FillCache(VARIANT Rows, VARIANT StartBookmark) = 0;  // 66
  // The value of a field of the current record, by position or name.
  virtual HRESULT get_Collect(VARIANT Item, VARIANT* pvar) = 0;  // 67
  virtual HRESULT put_Collect(VARIANT Item, VARIANT value) = 0;  // 68
  virtual HRESULT CopyQueryDef(QueryDef** ppqdf) = 0;       // 69
  virtual HRESULT Cancel() = 0;                             // 70
  virtual HRESULT NextRecordset(VARIANT_BOOL* pb) = 0;      // 71
  // A two-dimensional VT_ARRAY | VT_VARIANT (field, row) in a VARIANT.
  virtual HRESULT GetRows(VARIANT NumRows, VARIANT* pvar) = 0;  // 72
};

struct QueryDef : DaoObject {
  virtual HRESULT get_DateCreated(VARIANT* pvar) = 0;       // 8
  virtual HRESULT get_LastUpdated(VARIANT* pvar) = 0;       // 9
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 10
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 11
  virtual HRESULT get_ODBCTimeout(SHORT* ps) = 0;           // 12
  virtual HRESULT put_ODBCTimeout(SHORT timeout) = 0;       // 13
  // Type gives a QueryDefTypeEnum value such as dbQSelect (0) or dbQDelete (32) as a SHORT.
  virtual HRESULT get_Type(SHORT* pi) = 0;                  // 14
  virtual HRESULT get_SQL(BSTR* pbstr) = 0;                 // 15
  virtual HRESULT put_SQL(BSTR bstr) = 0;                   // 16
  virtual HRESULT get_Updatable(VARIANT_BOOL* pb) = 0;      // 17
  virtual HRESULT get_Connect(BSTR* pbstr) = 0;             // 18
  virtual HRESULT put_Connect(BSTR bstr) = 0;               // 19
  virtual HRESULT get_ReturnsRecords(VARIANT_BOOL* pb) = 0; // 20
  virtual HRESULT put_ReturnsRecords(VARIANT_BOOL b) = 0;   // 21
  virtual HRESULT get_RecordsAffected(LONG* pl) = 0;        // 22
  virtual HRESULT get_Fields(Fields** ppflds) = 0;          // 23
  virtual HRESULT get_Parameters(Parameters** ppprms) = 0;  // 24
  virtual HRESULT Close() = 0;                              // 25
  virtual HRESULT OpenRecordset(VARIANT Type, VARIANT Options, Recordset** pprst) = 0;  // 26
  virtual HRESULT get_MaxRecords(LONG* pl) = 0;             // 27
  virtual HRESULT put_MaxRecords(LONG l) = 0;               // 28
  // Execute here takes only Options, the RecordsetOptionEnum bits also used by Database.Execute.
  virtual HRESULT Execute(VARIANT Options) = 0;             // 29
  virtual HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL,
                                 Property** pprp) = 0;      // 30
};

struct Parameter : DaoObject {
  // Parameter's members start at 8, after Properties; Type is a SHORT DataTypeEnum value.
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT get_Value(VARIANT* pvar) = 0;             // 9
  virtual HRESULT put_Value(VARIANT val) = 0;               // 10
  virtual HRESULT get_Type(SHORT* ps) = 0;                  // 11
  virtual HRESULT put_Type(SHORT s) = 0;                    // 12
};

struct Relation : DaoObject {
  // Table and ForeignTable are BSTR names; Attributes at 14-15 is a LONG of RelationAttributeEnum
  // bits such as dbRelationDeleteCascade (4096).
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 9
  virtual HRESULT get_Table(BSTR* pbstr) = 0;               // 10
  virtual HRESULT put_Table(BSTR bstr) = 0;                 // 11
  virtual HRESULT get_ForeignTable(BSTR* pbstr) = 0;        // 12
  virtual HRESULT put_ForeignTable(BSTR bstr) = 0;          // 13
  virtual HRESULT get_Attributes(LONG* pl) = 0;             // 14
  virtual HRESULT put_Attributes(LONG l) = 0;               // 15
  virtual HRESULT get_Fields(Fields** ppflds) = 0;          // 16
  virtual HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, Field** ppfld) = 0;  // 17
};

struct User : DaoObject {
  // PID and Password have setters only (10 and 11); NewPassword at 13 takes the old and the new
  // text.
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 9
  virtual HRESULT put_PID(BSTR bstr) = 0;                   // 10
  virtual HRESULT put_Password(BSTR bstr) = 0;              // 11
  virtual HRESULT get_Groups(Groups** ppgrps) = 0;          // 12
  virtual HRESULT NewPassword(BSTR bstrOld, BSTR bstrNew) = 0;  // 13
  virtual HRESULT CreateGroup(VARIANT Name, VARIANT PID, Group** ppgrp) = 0;  // 14
};

struct Group : DaoObject {
  // A Group has Users and a User has Groups; each side's collection is reached through its own
  // getter, at 11 on Group and 12 on User.
  virtual HRESULT get_Name(BSTR* pbstr) = 0;                // 8
  virtual HRESULT put_Name(BSTR bstr) = 0;                  // 9
  virtual HRESULT put_PID(BSTR bstr) = 0;                   // 10
  virtual HRESULT get_Users(Users** ppusrs) = 0;            // 11
  virtual HRESULT CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, User** ppusr) = 0;  // 12
};

}  // namespace dao
