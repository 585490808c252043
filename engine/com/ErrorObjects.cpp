/*
 * Wraps recorded errors as DAO Error objects. Each getter reads the ErrorRecord the object was
 * built with, and the help file and help context are always empty and 0.
 */
#include "engine/com/ErrorObjects.h"

#include "engine/com/Members.h"

namespace engine {
HRESULT ErrorObject::get_Number(LONG* pl) { return Get(*this, pl, [&] { return static_cast<LONG>(record_.number); }); }
HRESULT ErrorObject::get_Source(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(record_.source); }); }
HRESULT ErrorObject::get_Description(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(record_.description); }); }
HRESULT ErrorObject::get_HelpFile(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(""); }); }
HRESULT ErrorObject::get_HelpContext(LONG* pl) { return Get(*this, pl, [&] { return 0; }); }

Ref<ErrorsCollection> MakeErrorsCollection() {
  std::vector<Ref<ErrorObject>> items;
  // A new collection is built on each call. Each record is moved into its own Error object, in the
  // order LastErrors gives them.
  for (ErrorRecord& record : LastErrors()) items.push_back(Make<ErrorObject>(std::move(record)));
  return Make<ErrorsCollection>("DAO.Errors", std::move(items));
}

}  // namespace engine
