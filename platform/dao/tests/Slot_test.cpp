// Calls each fixed slot through the raw function table of a recording fake
// (the vptr read by hand, entry n called with the member's real signature)
// and checks in the transcript which member answered. Under the Itanium C++
// ABI the n-th declared virtual function of an interface is entry n, so this
// proves that the declarations in DaoInterfaces.h sit where callers expect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dao/DaoInterfaces.h"
#include "platform/dao/testing/FakeWorld.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"

namespace {

using dao::testing::FakeWorld;

// Set in SetUp and cleared in TearDown. ArgFor<IDispatch*> reads it to make the member it passes,
// so that argument can only be built while a test runs.
FakeWorld* CurrentWorld = nullptr;

// A SAFEARRAY** that goes in (put_Bookmark), told apart from one that comes out.
struct BookmarkIn {};

// Maps each type in an Invoke list to the type actually passed. Every type maps to itself except
// BookmarkIn, which becomes SAFEARRAY**.
template <class T>
struct CallTypeOf {
  using Type = T;
};
template <>
struct CallTypeOf<BookmarkIn> {
  using Type = SAFEARRAY**;
};
template <class T>
using CallType = typename CallTypeOf<T>::Type;

// One argument of type T for the call, and the release of whatever the
// callee handed back through it. Anything not listed goes as zero or null.
template <class T>
struct ArgFor {
  // Value-initialised: zero for numbers such as UINT or LCID, and null for pointers such as
  // DISPPARAMS* or LPOLESTR*.
  T get() { return T{}; }
};

template <>
struct ArgFor<BSTR> {
  // Held by the holder so the string lives until the call returns; the callee only borrows it.
  OwnedBstr Value{"x"};
  BSTR get() { return Value.get(); }
};
template <>
struct ArgFor<VARIANT> {
  VARIANT get() {
    VARIANT V{};
    V.vt = VT_I4;
    V.lVal = 1;
    return V;
  }
};
template <>
struct ArgFor<SHORT> {  // VARIANT_BOOL as well
  SHORT get() { return 1; }
};
template <>
struct ArgFor<LONG> {
  LONG get() { return 1; }
};
template <>
struct ArgFor<FLOAT> {
  FLOAT get() { return 1; }
};
template <>
struct ArgFor<IDispatch*> {  // the member that Append takes
  // A fresh Field whose reference this holder adopts. Append takes its own reference to it, and
  // the holder's reference is released when the argument tuple is destroyed.
  ComPtr<IUnknown> Member = ComPtr<IUnknown>::Adopt(CurrentWorld->NewObject("Field"));
  IDispatch* get() { return static_cast<IDispatch*>(Member.get()); }
};
template <>
struct ArgFor<BookmarkIn> {
  // A four-byte vector passed in. The holder keeps ownership and destroys it after the call.
  SAFEARRAY* Array = SafeArrayCreateVector(VT_UI1, 0, 4);
  ~ArgFor() { SafeArrayDestroy(Array); }
  SAFEARRAY** get() { return &Array; }
};
template <>
struct ArgFor<const IID&> {
  const IID& get() { return IID_IUnknown; }
};
template <class T>
struct PlainOut {
  // Zero-initialised storage for a plain out-value; nothing to free afterwards.
  T Value{};
  T* get() { return &Value; }
};
template <>
struct ArgFor<SHORT*> : PlainOut<SHORT> {};
template <>
struct ArgFor<LONG*> : PlainOut<LONG> {};
template <>
struct ArgFor<FLOAT*> : PlainOut<FLOAT> {};
template <>
struct ArgFor<BSTR*> {
  OwnedBstr Value;
  BSTR* get() { return Value.Out(); }
};
template <>
struct ArgFor<VARIANT*> {
  OwnedVariant Value;
  VARIANT* get() { return Value.Out(); }
};
template <>
struct ArgFor<SAFEARRAY**> {
  // Starts null, so the destructor frees only an array the callee created.
  SAFEARRAY* Value = nullptr;
  ~ArgFor() {
    if (Value != nullptr) SafeArrayDestroy(Value);
  }
  SAFEARRAY** get() { return &Value; }
};
template <>
struct ArgFor<void**> {  // QueryInterface's out-pointer: an IUnknown comes back
  void* Value = nullptr;
  // QueryInterface hands back an added reference in Value. Adopting and resetting it drops that
  // reference again.
  ~ArgFor() { ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(Value)).Reset(); }
  void** get() { return &Value; }
};
template <class I>
struct ArgFor<I**> {
  // Holds the reference to the returned object and releases it along with the tuple.
  ComPtr<I> Value;
  I** get() { return Value.Out(); }
};

// Entry Slot of Object's function table, called as a function taking the
// object first and then the member's parameters.
template <class... A>
HRESULT CallSlot(IUnknown* Object, int Slot, A... Args) {
  // The object's first pointer-sized word is its function table pointer; memcpy reads it without
  // casting the object's type.
  void** Table;
  std::memcpy(&Table, Object, sizeof Table);
  using Entry = HRESULT (*)(IUnknown*, A...);
  Entry Function;
  // The entry is called as a plain function that takes the object first, which is how the Itanium
  // ABI passes this. The types in A must match the member's parameters exactly, or the callee
  // reads its arguments wrongly.
  std::memcpy(&Function, &Table[Slot], sizeof Function);
  return Function(Object, Args...);
}

template <class... A>
void Invoke(IUnknown* Object, int Slot) {
  // The holders are built together and live until Invoke returns. Arguments passed in therefore
  // outlive the call, and values handed back are released only after it.
  std::tuple<ArgFor<A>...> Args;
  // Each holder's get() supplies one argument. CallType gives the declared parameter types, so a
  // BookmarkIn holder's SAFEARRAY** matches a SAFEARRAY** parameter.
  std::apply([&](auto&... Arg) { CallSlot<CallType<A>...>(Object, Slot, Arg.get()...); }, Args);
}

// One row per checked slot: the kind of object to create, its table entry, the member name
// expected at the start of the first transcript line, and how to call it. A null Call marks AddRef
// or Release, which take no arguments.
struct SlotCase {
  std::string Kind;
  int Slot;
  std::string Member;
  void (*Call)(IUnknown*, int);
};

// Lets gtest print a failing case as Kind[Slot], e.g. Recordset[13].
void PrintTo(const SlotCase& Case, std::ostream* Out) { *Out << Case.Kind << "[" << Case.Slot << "]"; }

// The five slots checked for every collection kind, at the same positions. Element gives the type
// get_Item hands back.
template <class C, class Element>
void AddCollection(std::vector<SlotCase>& Cases, const char* Kind) {
  Cases.push_back({Kind, 7, "get_Count", Invoke<SHORT*>});
  Cases.push_back({Kind, 9, "Refresh", Invoke<>});
  Cases.push_back({Kind, 10, "Append", Invoke<IDispatch*>});
  Cases.push_back({Kind, 11, "Delete", Invoke<BSTR>});
  Cases.push_back({Kind, 12, "get_Item", Invoke<VARIANT, Element**>});
}

std::vector<SlotCase> AllSlots() {
  using namespace dao;
  using V = VARIANT;
  // Each kind's own members start at slot 7. Only the listed slots are checked, so a kind's other
  // entries go untested.
  std::vector<SlotCase> Cases = {
      // IUnknown and IDispatch, the same for every interface.
      {"DBEngine", 0, "QueryInterface", Invoke<const IID&, void**>},
      {"DBEngine", 1, "AddRef", nullptr},
      {"DBEngine", 2, "Release", nullptr},
      {"Fields", 3, "GetTypeInfoCount", Invoke<UINT*>},
      {"Fields", 4, "GetTypeInfo", Invoke<UINT, LCID, ITypeInfo**>},
      {"Fields", 5, "GetIDsOfNames", Invoke<const IID&, LPOLESTR*, UINT, LCID, DISPID*>},
      {"Fields", 6, "Invoke", Invoke<DISPID, const IID&, LCID, WORD, DISPPARAMS*, V*, EXCEPINFO*, UINT*>},

      {"DBEngine", 15, "get_Workspaces", Invoke<Workspaces**>},
      {"DBEngine", 17, "Idle", Invoke<V>},
      {"DBEngine", 18, "CompactDatabase", Invoke<BSTR, BSTR, V, V, V>},
      {"DBEngine", 19, "RepairDatabase", Invoke<BSTR>},
      {"DBEngine", 20, "RegisterDatabase", Invoke<BSTR, BSTR, VARIANT_BOOL, BSTR>},
      {"DBEngine", 21, "CreateWorkspace", Invoke<BSTR, BSTR, BSTR, Workspace**>},
      {"DBEngine", 22, "OpenDatabase", Invoke<BSTR, V, V, V, Database**>},
      {"DBEngine", 23, "CreateDatabase", Invoke<BSTR, BSTR, V, Database**>},
      {"DBEngine", 25, "BeginTrans", Invoke<>},
      {"DBEngine", 26, "CommitTrans", Invoke<>},
      {"DBEngine", 27, "Rollback", Invoke<>},

      {"Workspace", 18, "BeginTrans", Invoke<>},
      {"Workspace", 19, "CommitTrans", Invoke<>},
      {"Workspace", 20, "Close", Invoke<>},
      {"Workspace", 21, "Rollback", Invoke<>},
      {"Workspace", 22, "OpenDatabase", Invoke<BSTR, V, V, V, Database**>},
      {"Workspace", 23, "CreateDatabase", Invoke<BSTR, BSTR, V, Database**>},
      {"Workspace", 24, "CreateUser", Invoke<V, V, V, User**>},
      {"Workspace", 25, "CreateGroup", Invoke<V, V, Group**>},

      {"Database", 17, "get_TableDefs", Invoke<TableDefs**>},
      {"Database", 22, "Close", Invoke<>},
      {"Database", 23, "Execute", Invoke<BSTR, V>},
      {"Database", 24, "OpenRecordset", Invoke<BSTR, V, V, Recordset**>},
      {"Database", 25, "CreateProperty", Invoke<V, V, V, V, Property**>},
      {"Database", 26, "CreateRelation", Invoke<V, V, V, V, Relation**>},
      {"Database", 27, "CreateTableDef", Invoke<V, V, V, V, TableDef**>},
      {"Database", 32, "CreateQueryDef", Invoke<V, V, QueryDef**>},
      {"Database", 43, "Synchronize", Invoke<BSTR, V>},
      {"Database", 44, "MakeReplica", Invoke<BSTR, BSTR, V>},
      {"Database", 46, "NewPassword", Invoke<BSTR, BSTR>},

      {"TableDef", 24, "get_Fields", Invoke<Fields**>},
      {"TableDef", 26, "OpenRecordset", Invoke<V, V, Recordset**>},
      {"TableDef", 27, "RefreshLink", Invoke<>},
      {"TableDef", 28, "CreateField", Invoke<V, V, V, Field**>},
      {"TableDef", 29, "CreateIndex", Invoke<V, Index**>},
      {"TableDef", 30, "CreateProperty", Invoke<V, V, V, V, Property**>},

      {"Field", 14, "put_Size", Invoke<LONG>},
      {"Field", 18, "put_Value", Invoke<V>},
      {"Field", 20, "put_Attributes", Invoke<LONG>},
      {"Field", 38, "AppendChunk", Invoke<V>},
      {"Field", 39, "GetChunk", Invoke<LONG, LONG, V*>},
      {"Field", 40, "FieldSize", Invoke<LONG*>},
      {"Field", 41, "CreateProperty", Invoke<V, V, V, V, Property**>},

      {"Index", 24, "CreateField", Invoke<V, V, V, Field**>},
      {"Index", 25, "CreateProperty", Invoke<V, V, V, V, Property**>},

      {"Recordset", 8, "get_BOF", Invoke<VARIANT_BOOL*>},
      {"Recordset", 9, "get_Bookmark", Invoke<SAFEARRAY**>},
      {"Recordset", 10, "put_Bookmark", Invoke<BookmarkIn>},
      {"Recordset", 13, "get_EOF", Invoke<VARIANT_BOOL*>},
      {"Recordset", 45, "get_Fields", Invoke<Fields**>},
      {"Recordset", 47, "CancelUpdate", Invoke<>},
      {"Recordset", 48, "AddNew", Invoke<>},
      {"Recordset", 49, "Close", Invoke<>},
      {"Recordset", 50, "OpenRecordset", Invoke<V, V, Recordset**>},
      {"Recordset", 51, "Delete", Invoke<>},
      {"Recordset", 52, "Edit", Invoke<>},
      {"Recordset", 53, "FindFirst", Invoke<BSTR>},
      {"Recordset", 54, "FindLast", Invoke<BSTR>},
      {"Recordset", 55, "FindNext", Invoke<BSTR>},
      {"Recordset", 56, "FindPrevious", Invoke<BSTR>},
      {"Recordset", 57, "MoveFirst", Invoke<>},
      {"Recordset", 58, "MoveLast", Invoke<>},
      {"Recordset", 59, "MoveNext", Invoke<>},
      {"Recordset", 60, "MovePrevious", Invoke<>},
      {"Recordset", 61, "Seek", Invoke<BSTR, V, V, V, V, V, V, V, V, V, V, V, V, V>},
      {"Recordset", 62, "Update", Invoke<>},
      {"Recordset", 63, "Clone", Invoke<Recordset**>},
      {"Recordset", 64, "Requery", Invoke<V>},
      {"Recordset", 65, "Move", Invoke<LONG, V>},
      {"Recordset", 66, "FillCache", Invoke<V, V>},
      {"Recordset", 68, "put_Collect", Invoke<V, V>},
      {"Recordset", 69, "CopyQueryDef", Invoke<QueryDef**>},
      {"Recordset", 72, "GetRows", Invoke<V, V*>},

      {"QueryDef", 26, "OpenRecordset", Invoke<V, V, Recordset**>},
      {"QueryDef", 29, "Execute", Invoke<V>},

      {"Relation", 17, "CreateField", Invoke<V, V, V, Field**>},

      {"User", 13, "NewPassword", Invoke<BSTR, BSTR>},
      {"User", 14, "CreateGroup", Invoke<V, V, Group**>},

      {"Group", 12, "CreateUser", Invoke<V, V, V, User**>},
  };
  // Slot 7 of every object is its Properties getter.
  for (const char* Kind : {"DBEngine", "Workspace", "Database", "TableDef", "Field", "Index", "Recordset", "QueryDef",
                           "Parameter", "Relation", "User", "Group", "Property"})
    Cases.push_back({Kind, 7, "get_Properties", Invoke<Properties**>});
  // Each call appends the same five collection rows under a different kind name.
  AddCollection<Workspaces, Workspace>(Cases, "Workspaces");
  AddCollection<Databases, Database>(Cases, "Databases");
  AddCollection<TableDefs, TableDef>(Cases, "TableDefs");
  AddCollection<Fields, Field>(Cases, "Fields");
  AddCollection<Indexes, Index>(Cases, "Indexes");
  AddCollection<Recordsets, Recordset>(Cases, "Recordsets");
  AddCollection<QueryDefs, QueryDef>(Cases, "QueryDefs");
  AddCollection<Parameters, Parameter>(Cases, "Parameters");
  AddCollection<Relations, Relation>(Cases, "Relations");
  AddCollection<Users, User>(Cases, "Users");
  AddCollection<Groups, Group>(Cases, "Groups");
  AddCollection<Properties, Property>(Cases, "Properties");
  AddCollection<Errors, Error>(Cases, "Errors");
  return Cases;
}

// Like CallSlot, but for AddRef and Release, which return a ULONG count and take only the object.
ULONG CallRefSlot(IUnknown* Object, int Slot) {
  void** Table;
  std::memcpy(&Table, Object, sizeof Table);
  using Entry = ULONG (*)(IUnknown*);
  Entry Function;
  std::memcpy(&Function, &Table[Slot], sizeof Function);
  return Function(Object);
}

class SlotTest : public ::testing::TestWithParam<SlotCase> {
 protected:
  // CurrentWorld must point at this test's world before Case.Call constructs its holders, because
  // ArgFor<IDispatch*> makes its Field from it.
  void SetUp() override { CurrentWorld = &World; }
  void TearDown() override { CurrentWorld = nullptr; }
  FakeWorld World;
};

TEST_P(SlotTest, EntryIsTheMemberOfThatSlot) {
  const SlotCase& Case = GetParam();
  // Null for a kind the world cannot make, which fails the row at once.
  IUnknown* Object = World.NewObject(Case.Kind);
  ASSERT_NE(Object, nullptr) << Case.Kind;
  // This is needed because slot 2 is Release.
  Object->AddRef();  // a spare reference, so that a Release through the slot leaves the object alive
  // With reference calls recorded, the AddRef and Release slots also write a line, so the rows
  // with a null Call are checked the same way.
  World.RecordReferences(true);
  if (Case.Call != nullptr)
    Case.Call(Object, Case.Slot);
  else
    CallRefSlot(Object, Case.Slot);
  World.RecordReferences(false);

  // Only the first line is compared: the call through the slot should write it before any cleanup
  // by the holders.
  ASSERT_FALSE(World.Lines().empty());
  // Matching up to "(" checks the object's name and the member, not the arguments or the result,
  // e.g. "Recordset#1.get_EOF(".
  const std::string Expected = World.NameOf(Object) + "." + Case.Member + "(";
  EXPECT_EQ(World.Lines().front().substr(0, Expected.size()), Expected) << World.Transcript();
  while (World.IsAlive(Object)) Object->Release();
}

// AllSlots runs once, when the suite is registered, and each row becomes one test.
INSTANTIATE_TEST_SUITE_P(Dao, SlotTest, ::testing::ValuesIn(AllSlots()),
                         [](const ::testing::TestParamInfo<SlotCase>& Info) {
                           // Kind, slot and member together name each test, e.g.
                           // Fields_3_GetTypeInfoCount and Fields_7_get_Count. They must be unique
                           // across the rows, as gtest requires of test names.
                           return Info.param.Kind + "_" + std::to_string(Info.param.Slot) + "_" + Info.param.Member;
                         });

}  // namespace
