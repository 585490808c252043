/*
 * Out-of-line members of the collection bases, plus the helper that raises EInvalidInterface; each
 * DAO call goes through ddcall::Call.
 */
#include "dao/DDObject.h"

#include "com/Exceptions.h"
#include "platform/ole/OwnedBstr.h"

namespace ddcall {

void RaiseInvalidInterface(const char* Message) { throw EInvalidInterface(Message); }

}  // namespace ddcall

TDDCollection::~TDDCollection() = default;

void TDDCollection::Refresh() {
  ddcall::Call([this] { return GetInterface()->Refresh(); });
}

// Obj is asked first, so an unusable Obj raises its own message before the collection is touched.
void TDDDynaCollection::Append(TDDObject& Obj) {
  dao::DaoObject* Member = Obj.GetInterface();
  ddcall::Call([&] { return GetInterface()->Append(Member); });
}

void TDDDynaCollection::Delete(std::string_view Name) {
  ddcall::Call([&] {
    OwnedBstr Text(Name);
    return GetInterface()->Delete(Text.get());
  });
}
