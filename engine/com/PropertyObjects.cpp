#include "engine/com/PropertyObjects.h"

#include "engine/com/Members.h"

#include "platform/dao/DaoConstants.h"

namespace engine {

PropertyObject::PropertyObject(std::string name, VARIANT* value)
    : name_(std::move(name)), value_(OwnedVariant::Adopt(*value)) {
  VariantInit(value);
}

PropertyObject::~PropertyObject() = default;

HRESULT PropertyObject::get_Properties(dao::Properties** ppprops) { return NotSupported(kSource, ppprops); }
HRESULT PropertyObject::get_Value(VARIANT* pval) {
  return Get(*this, pval, [&](auto*) {
    if (FAILED(VariantCopy(pval, &value_.get()))) throw std::bad_alloc();
  });
}
HRESULT PropertyObject::put_Value(VARIANT) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(name_); }); }
HRESULT PropertyObject::put_Name(BSTR) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Type(SHORT* ptype) {
  return Get(*this, ptype, [&]() -> SHORT {
    switch (value_.get().vt) {
      case VT_BOOL: return dao::dbBoolean;
      case VT_I2: return dao::dbInteger;
      case VT_I4: return dao::dbLong;
      default: return dao::dbText;
    }
  });
}
HRESULT PropertyObject::put_Type(SHORT) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Inherited(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }

PropertyList& PropertyList::Text(const std::string& name, const std::string& value) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = NewBstr(value);
  items_.push_back(Make<PropertyObject>(name, &v));
  return *this;
}

PropertyList& PropertyList::Long(const std::string& name, long value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = static_cast<LONG>(value);
  items_.push_back(Make<PropertyObject>(name, &v));
  return *this;
}

PropertyList& PropertyList::Bool(const std::string& name, bool value) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = ToVariantBool(value);
  items_.push_back(Make<PropertyObject>(name, &v));
  return *this;
}

dao::Properties* PropertyList::Build() {
  auto collection = Make<PropertiesCollection>("DAO.Properties", std::move(items_));
  // DAO's users trap 3270 for a property an object lacks (and then create it).
  collection->SetMissingName(dao::errPropertyNotFound);
  return collection.Detach();
}

}  // namespace engine
