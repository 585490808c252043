#include "engine/com/ErrorObjects.h"

namespace engine {
namespace {
constexpr const char* kSource = "DAO.Error";
}

HRESULT ErrorObject::get_Number(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, static_cast<LONG>(record_.number)); });
}
HRESULT ErrorObject::get_Source(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(record_.source); }); });
}
HRESULT ErrorObject::get_Description(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(record_.description); }); });
}
HRESULT ErrorObject::get_HelpFile(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(""); }); });
}
HRESULT ErrorObject::get_HelpContext(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, 0); });
}

Ref<ErrorsCollection> MakeErrorsCollection() {
  std::vector<Ref<ErrorObject>> items;
  ErrorRecord last = LastError();
  if (last.number != 0) items.push_back(Make<ErrorObject>(std::move(last)));
  return Make<ErrorsCollection>("DAO.Errors", std::move(items));
}

}  // namespace engine
