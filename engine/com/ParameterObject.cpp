/*
 * Shows one statement parameter as a COM Parameter whose Value reads and writes go to its query
 * definition. Each parameter, and the collection's owner check, holds a reference to that query,
 * and every member first runs the query's open check.
 */
#include "engine/com/ParameterObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/Collection.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/QueryDefObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

using ParametersCollection = CollectionObject<dao::Parameters, dao::Parameter, ParameterObject>;

ParameterObject::ParameterObject(QueryDefObject* query, SqlParameter parameter)
    : query_(Ref<QueryDefObject>::Retain(query)), parameter_(std::move(parameter)) {}

void ParameterObject::CheckOpen() const { query_->CheckOpen(); }

SHORT ParameterObject::ShownType() const { return parameter_.type ? parameter_.type : dao::dbText; }

HRESULT ParameterObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    // A fresh read-only collection of Name and Type on each call.
    return PropertyList().Text("Name", parameter_.name).Long("Type", ShownType()).Build();
  });
}
HRESULT ParameterObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(parameter_.name); }); }
HRESULT ParameterObject::get_Value(VARIANT* out) {
  // The out-VARIANT, already emptied by Get, is passed to the query to fill.
  return Get(*this, out, [&](VARIANT* value) { query_->GetParameter(parameter_, value); });
}
HRESULT ParameterObject::put_Value(VARIANT val) {
  return Member(*this, [&] { query_->SetParameter(parameter_, val); });
}
HRESULT ParameterObject::get_Type(SHORT* ps) { return Get(*this, ps, [&] { return ShownType(); }); }
// The type comes from the statement, so setting it is not supported.
HRESULT ParameterObject::put_Type(SHORT) { return NotSupported(kSource); }

dao::Parameters* NewParameters(QueryDefObject* query, const std::vector<SqlParameter>& parameters) {
  std::vector<Ref<ParameterObject>> items;
  for (const auto& parameter : parameters) items.push_back(Make<ParameterObject>(query, parameter));
  auto collection = Make<ParametersCollection>("DAO.Parameters", std::move(items));
  Ref<QueryDefObject> owner = Ref<QueryDefObject>::Retain(query);
  // The collection gets its own retained reference, so its checks work even after every parameter
  // is released.
  collection->SetOwnerCheck([owner] { owner->CheckOpen(); });
  // Detach passes the reference to the caller's out-pointer.
  return collection.Detach();
}

}  // namespace engine
