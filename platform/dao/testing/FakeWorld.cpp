/*
 * Keeps the transcript, the registry of live fakes keyed by the IUnknown* each one's Self returns,
 * and the failure, null and value scripts that the fakes consume call by call. NewObject makes a
 * fake through MakeFake and registers it. Lookup, NameOf, RefCount and Find read that registry
 * without calling any fake, so nothing they do is recorded. TakeFailure, TakeNull and NextValue
 * each resolve a target per object first, then per kind, and spend the script they find.
 */
#include "platform/dao/testing/FakeWorld.h"

#include <utility>

#include "platform/dao/testing/Canonical.h"
#include "platform/dao/testing/FakeObject.h"

namespace dao::testing {

FakeWorld::FakeWorld() = default;

FakeWorld::~FakeWorld() {
  FTearingDown = true;
  // Sets the teardown flag before any deletion and empties FObjects first, so an object that
  // reaches Unregister or Lookup while being deleted cannot disturb the list being walked.
  std::vector<FakeObject*> Left;
  for (auto& [Key, Object] : FObjects) Left.push_back(Object);
  FObjects.clear();
  for (FakeObject* Object : Left) delete Object;
}

IUnknown* FakeWorld::NewObject(std::string_view Kind) {
  FakeObject* Object = MakeFake(*this, Kind);
  if (Object == nullptr) return nullptr;
  Register(*Object);
  return Object->Self();
}

std::string FakeWorld::Transcript() const {
  std::string Text;
  for (const std::string& Line : FLines) {
    if (!Text.empty()) Text += '\n';
    Text += Line;
  }
  return Text;
}

std::string FakeWorld::TakeTranscript() {
  std::string Text = Transcript();
  FLines.clear();
  return Text;
}

void FakeWorld::FailNext(std::string Target, HRESULT Result, int Times) {
  // Times of zero or less leaves any earlier script in place; otherwise the target's earlier
  // script is replaced, not added to.
  if (Times > 0) FFailures[std::move(Target)] = Failure{Result, Times};
}

void FakeWorld::NullNext(std::string Target, int Times) {
  if (Times > 0) FNulls[std::move(Target)] = Times;
}

void FakeWorld::Returns(std::string Target, std::vector<FakeValue> Values) {
  // An empty Values list makes NextValue answer null, as if unscripted.
  FSequences[std::move(Target)] = Sequence{std::move(Values), 0};
}

FakeObject* FakeWorld::Lookup(const void* Object) const {
  auto Found = FObjects.find(Object);
  return Found == FObjects.end() ? nullptr : Found->second;
}

ULONG FakeWorld::RefCount(const IUnknown* Object) const {
  const FakeObject* Found = Lookup(Object);
  return Found == nullptr ? 0 : Found->FakeRefs();
}

bool FakeWorld::IsAlive(const IUnknown* Object) const { return Lookup(Object) != nullptr; }

std::string FakeWorld::NameOf(const void* Object) const {
  if (Object == nullptr) return "null";
  const FakeObject* Found = Lookup(Object);
  return Found == nullptr ? "foreign" : Found->FakeName();
}

IUnknown* FakeWorld::Find(std::string_view Name) const {
  for (auto& [Key, Object] : FObjects)
    if (Object->FakeName() == Name) return Object->Self();
  return nullptr;
}

void FakeWorld::Register(FakeObject& Object) { FObjects[Object.Self()] = &Object; }

void FakeWorld::Unregister(FakeObject& Object) { FObjects.erase(Object.Self()); }

template <class T>
auto FakeWorld::Scripted(std::map<std::string, T, std::less<>>& Scripts, const FakeObject& Object,
                         std::string_view Member) -> typename std::map<std::string, T, std::less<>>::iterator {
  if (Scripts.empty()) return Scripts.end();
  // For Recordset#2 and get_EOF this tries "Recordset#2.get_EOF", then "Recordset.get_EOF".
  const std::string Suffix = Concat({".", Member});
  auto Found = Scripts.find(Object.FakeName() + Suffix);
  if (Found == Scripts.end()) Found = Scripts.find(Object.FakeKindName() + Suffix);
  return Found;
}

bool FakeWorld::TakeFailure(const FakeObject& Object, std::string_view Member, HRESULT* Result) {
  auto Found = Scripted(FFailures, Object, Member);
  if (Found == FFailures.end()) return false;
  *Result = Found->second.Result;
  if (--Found->second.Times <= 0) FFailures.erase(Found);  // spent: a script for the kind shows again
  return true;
}

bool FakeWorld::TakeNull(const FakeObject& Object, std::string_view Member) {
  auto Found = Scripted(FNulls, Object, Member);
  if (Found == FNulls.end()) return false;
  if (--Found->second <= 0) FNulls.erase(Found);
  return true;
}

const FakeValue* FakeWorld::NextValue(const FakeObject& Object, std::string_view Member) {
  auto Found = Scripted(FSequences, Object, Member);
  if (Found == FSequences.end()) return nullptr;
  Sequence& Script = Found->second;
  if (Script.Values.empty()) return nullptr;
  // With Values {0, 0, -1}, successive calls answer 0, 0, -1, -1 and so on. The pointer stays
  // valid until Returns replaces this target's Sequence.
  const FakeValue* Value = &Script.Values[Script.Next];
  if (Script.Next + 1 < Script.Values.size()) ++Script.Next;
  return Value;
}

}  // namespace dao::testing
