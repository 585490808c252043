// A table definition's ReplicaFilter: which of its rows a partial replica
// holds (replication/Partial.h), kept as the table's property "ReplicaFilter"
// in the file: a condition's text, "True" for every row; False, Null or
// an empty text takes it away (no rows).
#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/TableDefObject.h"
#include "engine/storage/OleValues.h"

namespace engine {
namespace {

constexpr const char* kFilter = "ReplicaFilter";

}  // namespace

HRESULT TableDefObject::get_ReplicaFilter(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) {
    value->vt = VT_NULL;
    if (!InFile()) return;
    const PropertyOwner owner{'T', ItemName(), {}};
    for (const StoredProperty& property : Database().File().GetCatalog().UserProperties(owner))
      if (SameName(property.name, kFilter) && property.value.kind == Value::Kind::Text) {
        value->vt = VT_BSTR;
        value->bstrVal = NewBstr(property.value.bytes);
      }
  });
}
HRESULT TableDefObject::put_ReplicaFilter(VARIANT Filter) {
  return Member(*this, [&] {
    if (!InFile()) Throw(dao::errInvalidOperation, "the table is not in the file yet");
    std::string text;
    const VARIANT& given = (Filter.vt == (VT_VARIANT | VT_BYREF) && Filter.pvarVal) ? *Filter.pvarVal : Filter;
    if (given.vt == VT_BOOL) {
      text = given.boolVal ? "True" : "";
    } else if (given.vt != VT_NULL && given.vt != VT_EMPTY) {
      text = OptionalText(given).value_or("");
    }
    const PropertyOwner owner{'T', ItemName(), {}};
    Database().ChangeSchema([&](Catalog& catalog) {
      if (text.empty()) {
        for (const StoredProperty& property : catalog.UserProperties(owner))
          if (SameName(property.name, kFilter)) catalog.DropUserProperty(owner, property.name);
        return;
      }
      StoredProperty property;
      property.name = kFilter;
      property.type = dao::dbText;
      property.value.kind = Value::Kind::Text;
      property.value.bytes = text;
      catalog.SaveUserProperty(owner, property);
    });
  });
}

}  // namespace engine
