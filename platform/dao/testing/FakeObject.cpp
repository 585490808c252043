/*
 * Implements a fake COM object that keeps its own reference count, writes transcript lines to its
 * FakeWorld, and names itself Kind#n from the world's per-kind counter. A CallLine records one
 * member call. Its Fill overloads set an out value from a scripted FakeValue or a default and
 * store the canonical text, Interface supplies a child object, and Finish writes
 * "Name.Member(args) -> result" and returns the HRESULT unchanged. Children handed out by get_
 * members are cached by key, so a repeated get returns the same object. The parent holds
 * references on cached and kept objects and drops them in its destructor.
 */
#include "platform/dao/testing/FakeObject.h"

#include <utility>

#include "platform/ole/TextConversion.h"

namespace dao::testing {

FakeObject::FakeObject(FakeWorld& World, std::string Kind)
    : FWorld(World), FKind(std::move(Kind)), FName(Concat({FKind, "#", std::to_string(World.NextInstance(FKind))})) {}

FakeObject::~FakeObject() {
  // Gives back the references taken in CachedChild and Keep.
  for (auto& [Key, Child] : FChildren) Child->DropRef();
  for (FakeObject* Member : FKept) Member->DropRef();
}

void FakeObject::DropRef() {
  if (FWorld.TearingDown()) return;  // the world frees every object itself
  // The last reference unregisters and deletes the object, so nothing may touch it after this.
  if (--FRefs == 0) {
    FWorld.Unregister(*this);
    delete this;
  }
}

ULONG FakeObject::RecordedAddRef() {
  ++FRefs;
  if (FWorld.RecordingReferences()) FWorld.Write(Concat({FName, ".AddRef() -> ", std::to_string(FRefs)}));
  return FRefs;
}

ULONG FakeObject::RecordedRelease() {
  // Left is computed before DropRef because the object may be freed. With FRefs at 1, the line
  // shows "-> 0" and the object is deleted.
  const ULONG Left = FRefs - 1;
  if (FWorld.RecordingReferences()) FWorld.Write(Concat({FName, ".Release() -> ", std::to_string(Left)}));
  DropRef();  // may free this object
  return Left;
}

// On success, Self is handed out and one reference is counted without writing an AddRef line. The
// transcript shows the object's name on success, or FAILED with the code.
HRESULT FakeObject::RecordedQueryInterface(REFIID Riid, void** Out, bool Supported) {
  HRESULT Result = S_OK;
  if (Out == nullptr) {
    Result = E_POINTER;
  } else if (!Supported) {
    *Out = nullptr;
    Result = E_NOINTERFACE;
  } else {
    *Out = Self();
    ++FRefs;
  }
  if (FWorld.RecordingReferences())
    FWorld.Write(Concat({FName, ".QueryInterface(", GuidToString(Riid), ") -> ",
                         SUCCEEDED(Result) ? FName : Concat({"FAILED ", CanonicalHResult(Result)})}));
  return Result;
}

// Writes its line even when reference recording is off, and clears Out first.
HRESULT FakeObject::NotImplemented(const char* Member, void** Out) {
  if (Out != nullptr) *Out = nullptr;
  FWorld.Write(Concat({FName, ".", Member, "() -> FAILED ", CanonicalHResult(E_NOTIMPL)}));
  return E_NOTIMPL;
}

// Gives the value for numeric fills when nothing is scripted. The base version returns 0.
int64_t FakeObject::DefaultNumber(std::string_view) const { return 0; }

void FakeObject::Keep(FakeObject& Member) {
  Member.HoldRef();
  FKept.push_back(&Member);
}

// Each call adds one reference for the caller, whether the child is new or found.
FakeObject& FakeObject::CachedChild(const std::string& Key, std::string_view Kind) {
  auto Found = FChildren.find(Key);
  if (Found == FChildren.end()) Found = FChildren.emplace(Key, &NewChild(Kind)).first;  // the parent's reference
  Found->second->HoldRef();                                                            // the caller's
  return *Found->second;
}

FakeObject& FakeObject::NewChild(std::string_view Kind) { return *FWorld.Lookup(FWorld.NewObject(Kind)); }

// ------------------------------------------------------------------ CallLine

void FakeObject::CallLine::Fill(BSTR* Out, bool) {
  const FakeValue* Value = Scripted();
  *Out = BstrFromUtf8(Value != nullptr ? Value->AsText() : std::string());
  FResult = CanonicalBstr(*Out);
}

void FakeObject::CallLine::Fill(VARIANT* Out, bool) {
  // VariantInit runs first, so an unscripted out value is VT_EMPTY.
  VariantInit(Out);
  if (const FakeValue* Value = Scripted()) *Out = Value->AsVariant();
  FResult = CanonicalVariant(*Out, FObject.FWorld);
}

void FakeObject::CallLine::Fill(SHORT* Out, bool) {
  const FakeValue* Value = Scripted();
  *Out = static_cast<SHORT>(Value != nullptr ? Value->AsInteger() : FObject.DefaultNumber(FMember));
  FResult = Concat({"I2 ", std::to_string(*Out)});
}

void FakeObject::CallLine::Fill(LONG* Out, bool) {
  const FakeValue* Value = Scripted();
  *Out = static_cast<LONG>(Value != nullptr ? Value->AsInteger() : FObject.DefaultNumber(FMember));
  FResult = Concat({"I4 ", std::to_string(*Out)});
}

void FakeObject::CallLine::Fill(FLOAT* Out, bool) {
  const FakeValue* Value = Scripted();
  *Out = static_cast<FLOAT>(Value != nullptr ? Value->AsReal() : static_cast<double>(FObject.DefaultNumber(FMember)));
  FResult = Concat({"R4 ", CanonicalReal(*Out)});
}

void FakeObject::CallLine::Fill(SAFEARRAY** Out, bool) {
  const FakeValue* Value = Scripted();
  *Out = Value != nullptr ? Value->AsBytes() : FakeValue(int64_t{++FObject.FBookmarks}).AsBytes();
  FResult = CanonicalArray(*Out);
}

IUnknown* FakeObject::CallLine::Interface(bool Null, std::string_view Kind) {
  if (Null) {
    FResult = "null";
    return nullptr;
  }
  // Getters reuse the child keyed by member name and argument text, so two identical get_ calls
  // return one object. Every other member makes a fresh child.
  const bool Getter = std::string_view(FMember).starts_with("get_");
  FakeObject& Made =
      Getter ? FObject.CachedChild(Concat({FMember, "(", FArguments, ")"}), Kind) : FObject.NewChild(Kind);
  FResult = Made.FName;
  return Made.Self();
}

HRESULT FakeObject::CallLine::Finish(HRESULT Result) {
  std::string Line = Concat({FObject.FName, ".", FMember, "(", FArguments, ")"});
  // A failing HRESULT replaces any result text. A call that filled nothing writes only the call
  // itself.
  if (FAILED(Result))
    Line += Concat({" -> FAILED ", CanonicalHResult(Result)});
  else if (!FResult.empty())
    Line += Concat({" -> ", FResult});
  FObject.FWorld.Write(std::move(Line));
  return Result;
}

}  // namespace dao::testing
