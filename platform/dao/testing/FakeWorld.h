// A recording fake of DAO: objects that implement every interface of
// platform/dao/DaoInterfaces.h and write each call into one shared
// transcript. TEST-ONLY: link dao_recording_fake into tests, never into a
// program.
//
// Transcript: one line per call, in call order.
//
//   <Kind>#<n>.<member>(<in-arguments>)[ -> <result>]
//
//   Kind#n      the interface's name and the object's number among the
//               objects of that kind made by this world, from 1:
//               DBEngine#1, Workspaces#1, Field#3, Recordset#2.
//   member      the interface member's name as declared: get_EOF, put_Value,
//               CreateField, get_Item, AddNew.
//   in-arguments, comma separated, out-parameters left out:
//               BSTR "Table1"   BSTR ""   BSTR(null)
//               I2 -1           a SHORT or VARIANT_BOOL (one C++ type)
//               I4 30           a LONG
//               R4 0.5          a FLOAT
//               Field#3 / null  an interface pointer (Append's member);
//                               "foreign" for a pointer that is no live fake
//               a VARIANT by its tag and value:
//                 VT_EMPTY  VT_NULL  VT_I2 5  VT_I4 30  VT_R8 1.5
//                 VT_BOOL -1  VT_ERROR 0x80020004  VT_BSTR "TextField"
//                 VT_BSTR(null)  VT_UNKNOWN Recordset#2  VT_DISPATCH Field#1
//                 VT_ARRAY|VT_UI1 0x01000000  VT_CY 12500  VT_DATE 2.5
//                 VT_0x0100 (any other tag, in hex: a program-only type
//                 that leaked to COM shows up this way)
//               a SAFEARRAY** (put_Bookmark): VT_ARRAY|VT_UI1 0x... or
//               SAFEARRAY(null)
//   result      only for a member with an out-parameter or a failure:
//               the new or cached object (-> Field#4), the value handed out
//               (-> I2 -1, -> BSTR "Table1", -> VT_I4 7), -> null for an
//               injected null interface, or -> FAILED 0x800A0C84 for a
//               negative HRESULT (E_POINTER for a null out-pointer).
//
// With RecordReferences(true) the world also writes
//   Field#3.AddRef() -> 2    Field#3.Release() -> 1
//   Field#3.QueryInterface({...}) -> Field#3
// for the calls that the code under test makes (never for the fake's own
// bookkeeping).
//
// Behaviour of the fakes:
//  - Every object starts with one reference, its creator's. The last
//    Release destroys it. RefCount and LiveObjects tell the counts.
//  - A getter of an interface (get_Properties, get_Fields, get_Workspaces,
//    get_Parent, get_Item for the same index) returns the same child object
//    every time: the parent holds one reference on it, the caller gets
//    another. Every other member that returns an interface (Create*, Open*,
//    Clone, CopyQueryDef, ...) returns a new object, whose one reference is
//    the caller's.
//  - Append keeps a reference on its member for the collection's life;
//    get_Count answers the number of members appended, unless scripted.
//  - Other getters answer zero, empty text or VT_EMPTY unless scripted with
//    Returns. IDispatch's members answer E_NOTIMPL.
//  - A null out-pointer gives E_POINTER; a failure (injected) leaves
//    interface and BSTR out-values null and VARIANT out-values VT_EMPTY.
//
// Targets name what a script applies to: "Kind.member" (every object of the
// kind) or "Kind#n.member" (one object), e.g. "Recordset.get_EOF",
// "Database#1.CreateTableDef". A script for one object wins over one for
// its kind.
//
// Single-threaded. The world must outlive its objects; objects still alive
// when it ends are freed with it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/DaoInterfaces.h"
#include "platform/dao/testing/FakeValue.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

namespace dao::testing {

class FakeObject;

// The kind name of each interface, as it appears in the transcript.
template <class I>
struct FakeKind;

#define DAO_FAKE_KIND(I)                             \
  template <>                                        \
  struct FakeKind<dao::I> {                          \
    static constexpr const char* Name = #I;          \
  };
DAO_FAKE_KIND(DBEngine)
DAO_FAKE_KIND(Error)
DAO_FAKE_KIND(Errors)
DAO_FAKE_KIND(Property)
DAO_FAKE_KIND(Properties)
DAO_FAKE_KIND(Workspace)
DAO_FAKE_KIND(Workspaces)
DAO_FAKE_KIND(Database)
DAO_FAKE_KIND(Databases)
DAO_FAKE_KIND(TableDef)
DAO_FAKE_KIND(TableDefs)
DAO_FAKE_KIND(Field)
DAO_FAKE_KIND(Fields)
DAO_FAKE_KIND(Index)
DAO_FAKE_KIND(Indexes)
DAO_FAKE_KIND(Recordset)
DAO_FAKE_KIND(Recordsets)
DAO_FAKE_KIND(QueryDef)
DAO_FAKE_KIND(QueryDefs)
DAO_FAKE_KIND(Parameter)
DAO_FAKE_KIND(Parameters)
DAO_FAKE_KIND(Relation)
DAO_FAKE_KIND(Relations)
DAO_FAKE_KIND(User)
DAO_FAKE_KIND(Users)
DAO_FAKE_KIND(Group)
DAO_FAKE_KIND(Groups)
#undef DAO_FAKE_KIND

class FakeWorld {
 public:
  FakeWorld();
  ~FakeWorld();
  FakeWorld(const FakeWorld&) = delete;
  FakeWorld& operator=(const FakeWorld&) = delete;

  // ---- objects: a new fake with one reference, the caller's.
  template <class I>
  I* New() {
    return static_cast<I*>(NewObject(FakeKind<I>::Name));
  }
  dao::DBEngine* NewEngine() { return New<dao::DBEngine>(); }
  // By kind name ("Field", "Recordsets", ...); null for an unknown kind.
  IUnknown* NewObject(std::string_view Kind);

  // ---- transcript
  const std::vector<std::string>& Lines() const { return FLines; }
  // The lines joined by '\n', without a final one.
  std::string Transcript() const;
  // Transcript(), then the lines are cleared.
  std::string TakeTranscript();
  void ClearTranscript() { FLines.clear(); }
  void RecordReferences(bool On) { FRecordReferences = On; }
  // Appends a line: the fakes' calls, or a test's own line that puts the
  // events of its other doubles in order among them ("[line] ...").
  void Write(std::string Line) { FLines.push_back(std::move(Line)); }

  // ---- scripts
  // The next Times calls of Target fail with Result (and make nothing).
  void FailNext(std::string Target, HRESULT Result, int Times = 1);
  // The next Times calls of Target answer S_OK with a null interface.
  void NullNext(std::string Target, int Times = 1);
  // Target's getter hands out Values in turn; the last one repeats.
  void Returns(std::string Target, std::vector<FakeValue> Values);

  // ---- inspection
  // The reference count of a live fake, read without calling it; 0 when
  // Object is no live fake of this world.
  ULONG RefCount(const IUnknown* Object) const;
  bool IsAlive(const IUnknown* Object) const;
  std::size_t LiveObjects() const { return FObjects.size(); }
  // "Recordset#2"; "null" for null; "foreign" for any other pointer.
  std::string NameOf(const void* Object) const;
  // The live fake named Name ("Field#3"), or null.
  IUnknown* Find(std::string_view Name) const;

  // ---- used by the fakes themselves
  FakeObject* Lookup(const void* Object) const;
  void Register(FakeObject& Object);
  void Unregister(FakeObject& Object);
  int NextInstance(const std::string& Kind) { return ++FInstances[Kind]; }
  bool RecordingReferences() const { return FRecordReferences; }
  bool TearingDown() const { return FTearingDown; }
  // Takes one scripted failure of Object.Member, if any.
  bool TakeFailure(const FakeObject& Object, std::string_view Member, HRESULT* Result);
  bool TakeNull(const FakeObject& Object, std::string_view Member);
  // The next scripted value of Object.Member, or null when none is scripted.
  const FakeValue* NextValue(const FakeObject& Object, std::string_view Member);

 private:
  struct Failure {
    HRESULT Result;
    int Times;
  };
  struct Sequence {
    std::vector<FakeValue> Values;
    std::size_t Next = 0;
  };
  template <class T>
  auto Scripted(std::map<std::string, T, std::less<>>& Scripts, const FakeObject& Object, std::string_view Member)
      -> typename std::map<std::string, T, std::less<>>::iterator;

  std::vector<std::string> FLines;
  std::map<const void*, FakeObject*> FObjects;
  std::map<std::string, int> FInstances;
  std::map<std::string, Failure, std::less<>> FFailures;
  std::map<std::string, int, std::less<>> FNulls;
  std::map<std::string, Sequence, std::less<>> FSequences;
  bool FRecordReferences = false;
  bool FTearingDown = false;
};

}  // namespace dao::testing
