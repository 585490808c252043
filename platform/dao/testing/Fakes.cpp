// The recording fakes of every DAO interface. Each member is one FAKE line:
// its name and parameter types; FakeCall records it and answers it by those
// types (see FakeWorld.h). TEST-ONLY.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dao/DaoIds.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/dao/testing/FakeObject.h"

namespace dao::testing {

namespace {

// FAKE(Member, ParameterTypes...): one overriding member that records the
// call through FakeCall.
#define FAKE_PICK(_1, _2, _3, _4, _5, N, ...) N
// Counts up to five arguments by shifting the number list: FAKE_COUNT(A, B) becomes FAKE_PICK(A,
// B, 5, 4, 3, 2, ...), whose sixth argument is 2. With no arguments, __VA_OPT__ drops the leading
// comma and the sixth argument is 0.
#define FAKE_COUNT(...) FAKE_PICK(__VA_OPT__(__VA_ARGS__, ) 5, 4, 3, 2, 1, 0, unused)
#define FAKE_JOIN(A, B) A##B
#define FAKE_SELECT(N) FAKE_JOIN(FAKE_, N)
// FAKE(get_Item, VARIANT, Element**) selects FAKE_2 and declares HRESULT get_Item(VARIANT a,
// Element** b), which forwards "get_Item", a, b to FakeCall. A member with more than five
// parameters selects no FAKE_n, so it is written by hand, as Seek is.
#define FAKE(Member, ...) FAKE_SELECT(FAKE_COUNT(__VA_ARGS__))(Member __VA_OPT__(, ) __VA_ARGS__)
// this-> is needed because FAKE is also used inside class templates, where FakeCall lives in a
// dependent base and plain lookup would not find it.
#define FAKE_0(M) \
  HRESULT M() override { return this->FakeCall(#M); }
#define FAKE_1(M, A) \
  HRESULT M(A a) override { return this->FakeCall(#M, a); }
#define FAKE_2(M, A, B) \
  HRESULT M(A a, B b) override { return this->FakeCall(#M, a, b); }
#define FAKE_3(M, A, B, C) \
  HRESULT M(A a, B b, C c) override { return this->FakeCall(#M, a, b, c); }
#define FAKE_4(M, A, B, C, D) \
  HRESULT M(A a, B b, C c, D d) override { return this->FakeCall(#M, a, b, c, d); }
#define FAKE_5(M, A, B, C, D, E) \
  HRESULT M(A a, B b, C c, D d, E e) override { return this->FakeCall(#M, a, b, c, d, e); }

// True only when InterfaceId has a value for I, so Supports can test an ID without needing one for
// every type.
template <class I>
constexpr bool HasInterfaceId = requires { InterfaceId<I>::value; };

// IUnknown and IDispatch, the same for every fake.
template <class I>
class FakeBase : public I, public FakeObject {
 public:
  // Kind defaults to the interface's FakeKind name. The plain IDispatch fakes pass it explicitly,
  // as FakeKind has no IDispatch entry here.
  explicit FakeBase(FakeWorld& World, std::string Kind = FakeKind<I>::Name) : FakeObject(World, std::move(Kind)) {}

  IUnknown* Self() override { return static_cast<I*>(this); }

  // Only whether Riid is supported is decided here; RecordedQueryInterface gives the answer.
  HRESULT QueryInterface(REFIID Riid, void** Out) override {
    return RecordedQueryInterface(Riid, Out, Supports(Riid));
  }
  // The code under test's AddRef and Release go through the recorded versions, unlike the fake's
  // own HoldRef and DropRef.
  ULONG AddRef() override { return RecordedAddRef(); }
  ULONG Release() override { return RecordedRelease(); }

  // The count is set here because NotImplemented is given no out-pointer to clear; the call is
  // still recorded.
  HRESULT GetTypeInfoCount(UINT* Count) override {
    if (Count != nullptr) *Count = 0;
    return NotImplemented("GetTypeInfoCount", nullptr);
  }
  // Info is cleared here for the same reason.
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** Info) override {
    if (Info != nullptr) *Info = nullptr;
    return NotImplemented("GetTypeInfo", nullptr);
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return NotImplemented("GetIDsOfNames", nullptr);
  }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return NotImplemented("Invoke", nullptr);
  }

 private:
  template <class Base>
  static bool Is(REFIID Riid) {
    if constexpr (std::is_base_of_v<Base, I> && HasInterfaceId<Base>)
      return Riid == InterfaceId<Base>::value;
    else
      return false;
  }
  static bool Supports(REFIID Riid) {
    return Riid == IID_IUnknown || Riid == IID_IDispatch || Is<I>(Riid) || Is<DaoObject>(Riid) ||
           Is<Collection>(Riid) || Is<DynaCollection>(Riid);
  }
};

// Every DAO object but Error: slot 7 is the Properties getter.
template <class I>
class FakeDaoObject : public FakeBase<I> {
 public:
  using FakeBase<I>::FakeBase;

  // Properties** is an interface out-parameter, so FakeCall fills it through CallLine's Interface
  // with the kind "Properties".
  FAKE(get_Properties, Properties**)
};

// Every collection, over its element type.
template <class C, class Element>
class FakeCollection final : public FakeBase<C> {
 public:
  using FakeBase<C>::FakeBase;

  // An unscripted get_Count falls to DefaultNumber below.
  FAKE(get_Count, SHORT*)
  FAKE(_NewEnum, IUnknown**)
  FAKE(Refresh)
  HRESULT Append(IDispatch* Object) override {
    // A null Object gives E_POINTER here, because an IDispatch* is checked as a null pointer, and
    // a scripted failure also stops the append.
    const HRESULT Result = this->FakeCall("Append", Object);
    // Only a successful call on a live fake of this world keeps a reference: a foreign pointer is
    // recorded as "foreign" but never counted by get_Count.
    if (SUCCEEDED(Result))
      if (FakeObject* Member = this->World().Lookup(Object)) this->Keep(*Member);
    return Result;
  }
  // Delete only records; it keeps every reference that Append took, so get_Count does not drop.
  FAKE(Delete, BSTR)
  FAKE(get_Item, VARIANT, Element**)

 protected:
  // After two successful Appends of fakes and one of a foreign pointer, an unscripted get_Count
  // answers 2; every other unscripted number here is 0.
  int64_t DefaultNumber(std::string_view Member) const override {
    return Member == "get_Count" ? static_cast<int64_t>(this->KeptCount()) : 0;
  }
};

// -------------------------------------------------------------- objects

class FakeProperty final : public FakeDaoObject<Property> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // get_Inherited's VARIANT_BOOL* is the same C++ type as SHORT*, so it takes the SHORT* Fill.
  FAKE(get_Value, VARIANT*)
  FAKE(put_Value, VARIANT)
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_Type, SHORT*)
  FAKE(put_Type, SHORT)
  FAKE(get_Inherited, VARIANT_BOOL*)
};

// Error has no Properties getter, so it derives from FakeBase directly rather than from
// FakeDaoObject.
class FakeError final : public FakeBase<Error> {
 public:
  using FakeBase::FakeBase;

  // Returns("Error.get_Number", {3024}) makes every later get_Number of any Error answer 3024,
  // since the last value repeats.
  FAKE(get_Number, LONG*)
  FAKE(get_Source, BSTR*)
  FAKE(get_Description, BSTR*)
  FAKE(get_HelpFile, BSTR*)
  FAKE(get_HelpContext, LONG*)
};

class FakeDBEngine final : public FakeDaoObject<DBEngine> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // Setters such as put_IniPath only record their in-argument. Nothing here stores it, so
  // get_IniPath answers from scripts or defaults, never from an earlier put.
  FAKE(get_Version, BSTR*)
  FAKE(get_IniPath, BSTR*)
  FAKE(put_IniPath, BSTR)
  FAKE(put_DefaultUser, BSTR)
  FAKE(put_DefaultPassword, BSTR)
  FAKE(get_LoginTimeout, SHORT*)
  FAKE(put_LoginTimeout, SHORT)
  FAKE(get_Workspaces, Workspaces**)
  FAKE(get_Errors, Errors**)
  FAKE(Idle, VARIANT)
  FAKE(CompactDatabase, BSTR, BSTR, VARIANT, VARIANT, VARIANT)
  FAKE(RepairDatabase, BSTR)
  FAKE(RegisterDatabase, BSTR, BSTR, VARIANT_BOOL, BSTR)
  FAKE(CreateWorkspace, BSTR, BSTR, BSTR, Workspace**)
  FAKE(OpenDatabase, BSTR, VARIANT, VARIANT, VARIANT, Database**)
  FAKE(CreateDatabase, BSTR, BSTR, VARIANT, Database**)
  FAKE(FreeLocks)
  FAKE(BeginTrans)
  FAKE(CommitTrans)
  FAKE(Rollback)
  FAKE(SetDefaultWorkspace, BSTR, BSTR)
  FAKE(SetDataAccessOption, SHORT, VARIANT)
  FAKE(ISAMStats, LONG, VARIANT, LONG*)
  FAKE(get_SystemDB, BSTR*)
  FAKE(put_SystemDB, BSTR)
};

class FakeWorkspace final : public FakeDaoObject<Workspace> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // Close only records the call; the object stays alive until its last Release.
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_UserName, BSTR*)
  FAKE(put_UserName, BSTR)
  FAKE(put_Password, BSTR)
  FAKE(get_IsolateODBCTrans, SHORT*)
  FAKE(put_IsolateODBCTrans, SHORT)
  FAKE(get_Databases, Databases**)
  FAKE(get_Users, Users**)
  FAKE(get_Groups, Groups**)
  FAKE(BeginTrans)
  FAKE(CommitTrans)
  FAKE(Close)
  FAKE(Rollback)
  FAKE(OpenDatabase, BSTR, VARIANT, VARIANT, VARIANT, Database**)
  FAKE(CreateDatabase, BSTR, BSTR, VARIANT, Database**)
  FAKE(CreateUser, VARIANT, VARIANT, VARIANT, User**)
  FAKE(CreateGroup, VARIANT, VARIANT, Group**)
};

class FakeDatabase final : public FakeDaoObject<Database> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // get_Connection's IDispatch** picks the non-template Fill overload, which hands out a
  // "Connection" fake rather than a DAO kind.
  FAKE(get_CollatingOrder, LONG*)
  FAKE(get_Connect, BSTR*)
  FAKE(get_Name, BSTR*)
  FAKE(get_QueryTimeout, SHORT*)
  FAKE(put_QueryTimeout, SHORT)
  FAKE(get_Transactions, VARIANT_BOOL*)
  FAKE(get_Updatable, VARIANT_BOOL*)
  FAKE(get_Version, BSTR*)
  FAKE(get_RecordsAffected, LONG*)
  FAKE(get_TableDefs, TableDefs**)
  FAKE(get_QueryDefs, QueryDefs**)
  FAKE(get_Relations, Relations**)
  FAKE(get_Recordsets, Recordsets**)
  FAKE(get_ReplicaID, BSTR*)
  FAKE(Close)
  FAKE(Execute, BSTR, VARIANT)
  FAKE(OpenRecordset, BSTR, VARIANT, VARIANT, Recordset**)
  FAKE(CreateProperty, VARIANT, VARIANT, VARIANT, VARIANT, Property**)
  FAKE(CreateRelation, VARIANT, VARIANT, VARIANT, VARIANT, Relation**)
  FAKE(CreateTableDef, VARIANT, VARIANT, VARIANT, VARIANT, TableDef**)
  FAKE(BeginTrans)
  FAKE(CommitTrans)
  FAKE(Rollback)
  FAKE(get_DesignMasterID, BSTR*)
  FAKE(CreateQueryDef, VARIANT, VARIANT, QueryDef**)
  FAKE(put_DesignMasterID, BSTR)
  FAKE(CreateDynaset, BSTR, VARIANT, Recordset**)
  FAKE(CreateSnapshot, BSTR, VARIANT, Recordset**)
  FAKE(DeleteQueryDef, BSTR)
  FAKE(ExecuteSQL, BSTR, LONG*)
  FAKE(ListFields, BSTR, Recordset**)
  FAKE(ListTables, Recordset**)
  FAKE(OpenQueryDef, BSTR, QueryDef**)
  FAKE(OpenTable, BSTR, VARIANT, Recordset**)
  FAKE(PopulatePartial, BSTR)
  FAKE(Synchronize, BSTR, VARIANT)
  FAKE(MakeReplica, BSTR, BSTR, VARIANT)
  FAKE(get_Connection, IDispatch**)
  FAKE(NewPassword, BSTR, BSTR)
};

class FakeTableDef final : public FakeDaoObject<TableDef> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // CreateField and CreateIndex record their VARIANT arguments by tag and value; their Field** and
  // Index** take the template Fill with the element's FakeKind name.
  FAKE(get_Attributes, LONG*)
  FAKE(put_Attributes, LONG)
  FAKE(get_Connect, BSTR*)
  FAKE(put_Connect, BSTR)
  FAKE(get_DateCreated, VARIANT*)
  FAKE(get_LastUpdated, VARIANT*)
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_SourceTableName, BSTR*)
  FAKE(put_SourceTableName, BSTR)
  FAKE(get_Updatable, VARIANT_BOOL*)
  FAKE(get_ValidationText, BSTR*)
  FAKE(put_ValidationText, BSTR)
  FAKE(get_ValidationRule, BSTR*)
  FAKE(put_ValidationRule, BSTR)
  FAKE(get_RecordCount, LONG*)
  FAKE(get_Fields, Fields**)
  FAKE(get_Indexes, Indexes**)
  FAKE(OpenRecordset, VARIANT, VARIANT, Recordset**)
  FAKE(RefreshLink)
  FAKE(CreateField, VARIANT, VARIANT, VARIANT, Field**)
  FAKE(CreateIndex, VARIANT, Index**)
  FAKE(CreateProperty, VARIANT, VARIANT, VARIANT, VARIANT, Property**)
  FAKE(get_ConflictTable, BSTR*)
  FAKE(get_ReplicaFilter, VARIANT*)
  FAKE(put_ReplicaFilter, VARIANT)
};

class FakeField final : public FakeDaoObject<Field> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // GetChunk's two LONGs are recorded as I4 in-arguments, and only its VARIANT* is filled.
  FAKE(get_CollatingOrder, LONG*)
  FAKE(get_Type, SHORT*)
  FAKE(put_Type, SHORT)
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_Size, LONG*)
  FAKE(put_Size, LONG)
  FAKE(get_SourceField, BSTR*)
  FAKE(get_SourceTable, BSTR*)
  FAKE(get_Value, VARIANT*)
  FAKE(put_Value, VARIANT)
  FAKE(get_Attributes, LONG*)
  FAKE(put_Attributes, LONG)
  FAKE(get_OrdinalPosition, SHORT*)
  FAKE(put_OrdinalPosition, SHORT)
  FAKE(get_ValidationText, BSTR*)
  FAKE(put_ValidationText, BSTR)
  FAKE(get_ValidateOnSet, VARIANT_BOOL*)
  FAKE(put_ValidateOnSet, VARIANT_BOOL)
  FAKE(get_ValidationRule, BSTR*)
  FAKE(put_ValidationRule, BSTR)
  FAKE(get_DefaultValue, VARIANT*)
  FAKE(put_DefaultValue, VARIANT)
  FAKE(get_Required, VARIANT_BOOL*)
  FAKE(put_Required, VARIANT_BOOL)
  FAKE(get_AllowZeroLength, VARIANT_BOOL*)
  FAKE(put_AllowZeroLength, VARIANT_BOOL)
  FAKE(get_DataUpdatable, VARIANT_BOOL*)
  FAKE(get_ForeignName, BSTR*)
  FAKE(put_ForeignName, BSTR)
  FAKE(AppendChunk, VARIANT)
  FAKE(GetChunk, LONG, LONG, VARIANT*)
  FAKE(FieldSize, LONG*)
  FAKE(CreateProperty, VARIANT, VARIANT, VARIANT, VARIANT, Property**)
  FAKE(get_CollectionIndex, SHORT*)
  FAKE(get_OriginalValue, VARIANT*)
  FAKE(get_VisibleValue, VARIANT*)
};

class FakeIndex final : public FakeDaoObject<Index> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // get_Fields is declared by hand because its out-parameter is a VARIANT* carrying a collection,
  // which FAKE would fill as a plain VARIANT value.
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_Foreign, VARIANT_BOOL*)
  FAKE(get_Unique, VARIANT_BOOL*)
  FAKE(put_Unique, VARIANT_BOOL)
  FAKE(get_Clustered, VARIANT_BOOL*)
  FAKE(put_Clustered, VARIANT_BOOL)
  FAKE(get_Required, VARIANT_BOOL*)
  FAKE(put_Required, VARIANT_BOOL)
  FAKE(get_IgnoreNulls, VARIANT_BOOL*)
  FAKE(put_IgnoreNulls, VARIANT_BOOL)
  FAKE(get_Primary, VARIANT_BOOL*)
  FAKE(put_Primary, VARIANT_BOOL)
  FAKE(get_DistinctCount, LONG*)
  HRESULT get_Fields(VARIANT* Fields) override;  // VT_DISPATCH holding the index's Fields
  // put_Fields only records the VARIANT it is given.
  FAKE(put_Fields, VARIANT)
  FAKE(CreateField, VARIANT, VARIANT, VARIANT, Field**)
  FAKE(CreateProperty, VARIANT, VARIANT, VARIANT, VARIANT, Property**)
};

class FakeRecordset final : public FakeDaoObject<Recordset> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // The getters treat their SAFEARRAY** as an out-parameter. put_Bookmark wraps its array in
  // InArray, which is no pointer, so FakeCall records the array and the Fill and Clear catch-alls
  // leave it alone. A null SAFEARRAY** is recorded as SAFEARRAY**(null) and never turns into
  // E_POINTER.
  FAKE(get_BOF, VARIANT_BOOL*)
  FAKE(get_Bookmark, SAFEARRAY**)
  HRESULT put_Bookmark(SAFEARRAY** Bookmark) override { return FakeCall("put_Bookmark", InArray{Bookmark}); }
  // A loop that reads get_EOF until it is true needs Returns, for example {0, 0, -1}, which keeps
  // answering -1 after the third call.
  FAKE(get_Bookmarkable, VARIANT_BOOL*)
  FAKE(get_DateCreated, VARIANT*)
  FAKE(get_EOF, VARIANT_BOOL*)
  FAKE(get_Filter, BSTR*)
  FAKE(put_Filter, BSTR)
  FAKE(get_Index, BSTR*)
  FAKE(put_Index, BSTR)
  FAKE(get_LastModified, SAFEARRAY**)
  FAKE(get_LastUpdated, VARIANT*)
  FAKE(get_LockEdits, VARIANT_BOOL*)
  FAKE(put_LockEdits, VARIANT_BOOL)
  FAKE(get_Name, BSTR*)
  FAKE(get_NoMatch, VARIANT_BOOL*)
  FAKE(get_Sort, BSTR*)
  FAKE(put_Sort, BSTR)
  FAKE(get_Transactions, VARIANT_BOOL*)
  FAKE(get_Type, SHORT*)
  FAKE(get_RecordCount, LONG*)
  FAKE(get_Updatable, VARIANT_BOOL*)
  FAKE(get_Restartable, VARIANT_BOOL*)
  FAKE(get_ValidationText, BSTR*)
  FAKE(get_ValidationRule, BSTR*)
  FAKE(get_CacheStart, SAFEARRAY**)
  HRESULT put_CacheStart(SAFEARRAY** Start) override { return FakeCall("put_CacheStart", InArray{Start}); }
  // put_CacheStart, above, is hand-written for the same reason as put_Bookmark.
  FAKE(get_CacheSize, LONG*)
  FAKE(put_CacheSize, LONG)
  FAKE(get_PercentPosition, FLOAT*)
  FAKE(put_PercentPosition, FLOAT)
  FAKE(get_AbsolutePosition, LONG*)
  FAKE(put_AbsolutePosition, LONG)
  FAKE(get_EditMode, SHORT*)
  FAKE(get_ODBCFetchCount, LONG*)
  FAKE(get_ODBCFetchDelay, LONG*)
  FAKE(get_Parent, Database**)
  FAKE(get_Fields, Fields**)
  FAKE(get_StillExecuting, VARIANT_BOOL*)
  FAKE(CancelUpdate)
  FAKE(AddNew)
  FAKE(Close)
  FAKE(OpenRecordset, VARIANT, VARIANT, Recordset**)
  FAKE(Delete)
  FAKE(Edit)
  FAKE(FindFirst, BSTR)
  FAKE(FindLast, BSTR)
  FAKE(FindNext, BSTR)
  FAKE(FindPrevious, BSTR)
  FAKE(MoveFirst)
  FAKE(MoveLast)
  FAKE(MoveNext)
  FAKE(MovePrevious)
  HRESULT Seek(BSTR Comparison, VARIANT K1, VARIANT K2, VARIANT K3, VARIANT K4, VARIANT K5, VARIANT K6, VARIANT K7,
               VARIANT K8, VARIANT K9, VARIANT K10, VARIANT K11, VARIANT K12, VARIANT K13) override {
    // Fourteen parameters are beyond FAKE's five, so Seek forwards by hand; each key VARIANT is
    // recorded in order after the comparison BSTR.
    return FakeCall("Seek", Comparison, K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11, K12, K13);
  }
  // Clone and CopyQueryDef fill their out-parameters through the same template Fill, with the
  // kinds "Recordset" and "QueryDef".
  FAKE(Update)
  FAKE(Clone, Recordset**)
  FAKE(Requery, VARIANT)
  FAKE(Move, LONG, VARIANT)
  FAKE(FillCache, VARIANT, VARIANT)
  FAKE(get_Collect, VARIANT, VARIANT*)
  FAKE(put_Collect, VARIANT, VARIANT)
  FAKE(CopyQueryDef, QueryDef**)
  FAKE(Cancel)
  FAKE(NextRecordset, VARIANT_BOOL*)
  FAKE(GetRows, VARIANT, VARIANT*)
};

class FakeQueryDef final : public FakeDaoObject<QueryDef> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // Execute(VARIANT) records its options only; get_RecordsAffected answers from scripts, not from
  // any Execute.
  FAKE(get_DateCreated, VARIANT*)
  FAKE(get_LastUpdated, VARIANT*)
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_ODBCTimeout, SHORT*)
  FAKE(put_ODBCTimeout, SHORT)
  FAKE(get_Type, SHORT*)
  FAKE(get_SQL, BSTR*)
  FAKE(put_SQL, BSTR)
  FAKE(get_Updatable, VARIANT_BOOL*)
  FAKE(get_Connect, BSTR*)
  FAKE(put_Connect, BSTR)
  FAKE(get_ReturnsRecords, VARIANT_BOOL*)
  FAKE(put_ReturnsRecords, VARIANT_BOOL)
  FAKE(get_RecordsAffected, LONG*)
  FAKE(get_Fields, Fields**)
  FAKE(get_Parameters, Parameters**)
  FAKE(Close)
  FAKE(OpenRecordset, VARIANT, VARIANT, Recordset**)
  FAKE(get_MaxRecords, LONG*)
  FAKE(put_MaxRecords, LONG)
  FAKE(Execute, VARIANT)
  FAKE(CreateProperty, VARIANT, VARIANT, VARIANT, VARIANT, Property**)
};

class FakeParameter final : public FakeDaoObject<Parameter> {
 public:
  using FakeDaoObject::FakeDaoObject;

  FAKE(get_Name, BSTR*)
  FAKE(get_Value, VARIANT*)
  FAKE(put_Value, VARIANT)
  FAKE(get_Type, SHORT*)
  FAKE(put_Type, SHORT)
};

class FakeRelation final : public FakeDaoObject<Relation> {
 public:
  using FakeDaoObject::FakeDaoObject;

  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(get_Table, BSTR*)
  FAKE(put_Table, BSTR)
  FAKE(get_ForeignTable, BSTR*)
  FAKE(put_ForeignTable, BSTR)
  FAKE(get_Attributes, LONG*)
  FAKE(put_Attributes, LONG)
  FAKE(get_Fields, Fields**)
  FAKE(CreateField, VARIANT, VARIANT, VARIANT, Field**)
};

class FakeUser final : public FakeDaoObject<User> {
 public:
  using FakeDaoObject::FakeDaoObject;

  // put_PID and put_Password have no getters, so their arguments appear only in the transcript.
  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(put_PID, BSTR)
  FAKE(put_Password, BSTR)
  FAKE(get_Groups, Groups**)
  FAKE(NewPassword, BSTR, BSTR)
  FAKE(CreateGroup, VARIANT, VARIANT, Group**)
};

class FakeGroup final : public FakeDaoObject<Group> {
 public:
  using FakeDaoObject::FakeDaoObject;

  FAKE(get_Name, BSTR*)
  FAKE(put_Name, BSTR)
  FAKE(put_PID, BSTR)
  FAKE(get_Users, Users**)
  FAKE(CreateUser, VARIANT, VARIANT, VARIANT, User**)
};

HRESULT FakeIndex::get_Fields(VARIANT* Fields) {
  // Qualified because the parameter named Fields hides the type name inside this member.
  dao::Fields* Child = nullptr;
  // A null Fields passes a null Fields**, so FakeCall records the call and answers E_POINTER with
  // nothing written.
  const HRESULT Result = FakeCall("get_Fields", Fields == nullptr ? nullptr : &Child);
  if (Fields == nullptr) return Result;
  // Reached on success, injected failure and injected null alike; the latter two leave Child null,
  // so the caller gets VT_EMPTY.
  VariantInit(Fields);
  if (Child != nullptr) {
    Fields->vt = VT_DISPATCH;
    // The reference that Child carries for the caller moves into the VARIANT; no extra AddRef is
    // made.
    Fields->pdispVal = Child;
  }
  return Result;
}

// One instantiation per fake type gives MakeFake a plain function pointer for its table.
template <class Fake>
FakeObject* Make(FakeWorld& World) {
  // Uses the inherited constructor, so the kind name is the interface's FakeKind name.
  return new Fake(World);
}

}  // namespace

FakeObject* MakeFake(FakeWorld& World, std::string_view Kind) {
  struct Entry {
    std::string_view Kind;
    FakeObject* (*Make)(FakeWorld&);
  };
  // Matched in order by exact kind name, case included: "field" finds nothing and returns null.
  static constexpr Entry Kinds[] = {
      {"DBEngine", Make<FakeDBEngine>},
      {"Workspace", Make<FakeWorkspace>},
      {"Database", Make<FakeDatabase>},
      {"TableDef", Make<FakeTableDef>},
      {"Field", Make<FakeField>},
      {"Index", Make<FakeIndex>},
      {"Recordset", Make<FakeRecordset>},
      {"QueryDef", Make<FakeQueryDef>},
      {"Parameter", Make<FakeParameter>},
      {"Relation", Make<FakeRelation>},
      {"User", Make<FakeUser>},
      {"Group", Make<FakeGroup>},
      {"Property", Make<FakeProperty>},
      {"Error", Make<FakeError>},
      {"Properties", Make<FakeCollection<Properties, Property>>},
      {"Errors", Make<FakeCollection<Errors, Error>>},
      {"Workspaces", Make<FakeCollection<Workspaces, Workspace>>},
      {"Databases", Make<FakeCollection<Databases, Database>>},
      {"TableDefs", Make<FakeCollection<TableDefs, TableDef>>},
      {"Fields", Make<FakeCollection<Fields, Field>>},
      {"Indexes", Make<FakeCollection<Indexes, Index>>},
      {"Recordsets", Make<FakeCollection<Recordsets, Recordset>>},
      {"QueryDefs", Make<FakeCollection<QueryDefs, QueryDef>>},
      {"Parameters", Make<FakeCollection<Parameters, Parameter>>},
      {"Relations", Make<FakeCollection<Relations, Relation>>},
      {"Users", Make<FakeCollection<Users, User>>},
      {"Groups", Make<FakeCollection<Groups, Group>>},
  };
  for (const Entry& E : Kinds)
    if (E.Kind == Kind) return E.Make(World);
  // Both are bare IUnknown/IDispatch fakes; only the kind name passed here tells them apart in the
  // transcript.
  if (Kind == "Enum" || Kind == "Connection") return new FakeBase<IDispatch>(World, std::string(Kind));
  // An unknown kind makes nothing, and NewObject then returns null without registering anything.
  return nullptr;
}

}  // namespace dao::testing
