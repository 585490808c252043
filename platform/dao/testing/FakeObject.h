// The shared core of every recording fake: identity, reference count,
// cached children, and FakeCall, which records one call and answers it by
// the types of its arguments. TEST-ONLY, internal to dao_recording_fake.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/dao/testing/Canonical.h"
#include "platform/dao/testing/FakeWorld.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"

namespace dao::testing {

// A SAFEARRAY** that is an in-argument (put_Bookmark, put_CacheStart).
struct InArray {
  SAFEARRAY** Value;
};

class FakeObject {
 public:
  FakeObject(FakeWorld& World, std::string Kind);
  virtual ~FakeObject();
  FakeObject(const FakeObject&) = delete;
  FakeObject& operator=(const FakeObject&) = delete;

  virtual IUnknown* Self() = 0;

  const std::string& FakeName() const { return FName; }
  const std::string& FakeKindName() const { return FKind; }
  ULONG FakeRefs() const { return FRefs; }
  FakeWorld& World() const { return FWorld; }

  // The fake's own bookkeeping references: never recorded.
  void HoldRef() { ++FRefs; }
  void DropRef();

 protected:
  ULONG RecordedAddRef();
  ULONG RecordedRelease();
  HRESULT RecordedQueryInterface(REFIID Riid, void** Out, bool Supported);
  // IDispatch's members: recorded, E_NOTIMPL, *Out cleared when given.
  HRESULT NotImplemented(const char* Member, void** Out);

  // What an unscripted numeric getter answers.
  virtual int64_t DefaultNumber(std::string_view Member) const;

  // Keeps a reference on Member for this object's life (Append).
  void Keep(FakeObject& Member);
  std::size_t KeptCount() const { return FKept.size(); }

  // The child for Key, made on first use and then the same one; the
  // returned object carries a reference for the caller.
  FakeObject& CachedChild(const std::string& Key, std::string_view Kind);
  // A new object whose one reference is the caller's.
  FakeObject& NewChild(std::string_view Kind);

  template <class... A>
  HRESULT FakeCall(const char* Member, A... Args);

 private:
  class CallLine;

  FakeWorld& FWorld;
  std::string FKind;
  std::string FName;
  ULONG FRefs = 1;
  std::map<std::string, FakeObject*> FChildren;
  std::vector<FakeObject*> FKept;
  uint32_t FBookmarks = 0;
};

// One call being recorded: the in-arguments' text, then the out-value.
class FakeObject::CallLine {
 public:
  CallLine(FakeObject& Object, const char* Member) : FObject(Object), FMember(Member) {}

  // ---- in-arguments; out-parameters (pointers) are not listed
  void In(BSTR Value) { Add(CanonicalBstr(Value)); }
  void In(VARIANT Value) { Add(CanonicalVariant(Value, FObject.FWorld)); }
  void In(SHORT Value) { Add(Concat({"I2 ", std::to_string(Value)})); }
  void In(LONG Value) { Add(Concat({"I4 ", std::to_string(Value)})); }
  void In(FLOAT Value) { Add(Concat({"R4 ", CanonicalReal(Value)})); }
  void In(IDispatch* Value) { Add(FObject.FWorld.NameOf(Value)); }
  void In(InArray Value) { Add(Value.Value == nullptr ? "SAFEARRAY**(null)" : CanonicalArray(*Value.Value)); }
  template <class T>
  void In(T*) {}

  // A null out-pointer, or a null member for Append: E_POINTER.
  template <class T>
  static bool IsNullPointer(T Value) {
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR>)
      return Value == nullptr;
    else
      return false;
  }

  // ---- out-values on success
  void Fill(BSTR* Out, bool);
  void Fill(VARIANT* Out, bool);
  void Fill(SHORT* Out, bool);
  void Fill(LONG* Out, bool);
  void Fill(FLOAT* Out, bool);
  void Fill(SAFEARRAY** Out, bool);
  void Fill(IUnknown** Out, bool Null) { *Out = Interface(Null, "Enum"); }
  void Fill(IDispatch** Out, bool Null) { *Out = static_cast<IDispatch*>(Interface(Null, "Connection")); }
  template <class I>
    requires std::is_base_of_v<IUnknown, I>
  void Fill(I** Out, bool Null) {
    *Out = static_cast<I*>(Interface(Null, FakeKind<I>::Name));
  }
  template <class T>
  void Fill(T, bool) {}

  // ---- out-values on failure
  void Clear(BSTR* Out) { *Out = nullptr; }
  void Clear(VARIANT* Out) { VariantInit(Out); }
  void Clear(SAFEARRAY** Out) { *Out = nullptr; }
  template <class I>
    requires std::is_base_of_v<IUnknown, I>
  void Clear(I** Out) {
    *Out = nullptr;
  }
  template <class T>
  void Clear(T) {}

  HRESULT Finish(HRESULT Result);

 private:
  void Add(const std::string& Text) {
    if (!FArguments.empty()) FArguments += ", ";
    FArguments += Text;
  }
  // The object handed out by a member returning an interface.
  IUnknown* Interface(bool Null, std::string_view Kind);
  const FakeValue* Scripted() { return FObject.FWorld.NextValue(FObject, FMember); }

  FakeObject& FObject;
  const char* FMember;
  std::string FArguments;
  std::string FResult;
};

template <class... A>
HRESULT FakeObject::FakeCall(const char* Member, A... Args) {
  CallLine Line(*this, Member);
  (Line.In(Args), ...);
  if ((CallLine::IsNullPointer(Args) || ...)) return Line.Finish(E_POINTER);
  HRESULT Injected = S_OK;
  if (FWorld.TakeFailure(*this, Member, &Injected)) {
    (Line.Clear(Args), ...);
    return Line.Finish(Injected);
  }
  [[maybe_unused]] const bool Null = FWorld.TakeNull(*this, Member);
  (Line.Fill(Args, Null), ...);
  return Line.Finish(S_OK);
}

}  // namespace dao::testing

namespace dao::testing {

// Makes the fake of the named kind (FakeKind names, plus "Enum" and
// "Connection" for the plain IUnknown/IDispatch objects that _NewEnum and
// get_Connection hand out); null for an unknown kind. Not yet registered.
FakeObject* MakeFake(FakeWorld& World, std::string_view Kind);

}  // namespace dao::testing
