#include "engine/com/PropertyObjects.h"

#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {
constexpr const char* kSource = "DAO.Property";
}

PropertyObject::PropertyObject(std::string name, VARIANT* value)
    : name_(std::move(name)), value_(OwnedVariant::Adopt(*value)) {
  VariantInit(value);
}

PropertyObject::~PropertyObject() = default;

HRESULT PropertyObject::get_Properties(dao::Properties** ppprops) { return NotSupported(kSource, ppprops); }
HRESULT PropertyObject::get_Value(VARIANT* pval) {
  return Guard(kSource, [&] {
    Out(pval);
    VariantInit(pval);
    if (FAILED(VariantCopy(pval, &value_.get()))) throw std::bad_alloc();
  });
}
HRESULT PropertyObject::put_Value(VARIANT) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(name_); }); });
}
HRESULT PropertyObject::put_Name(BSTR) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Type(SHORT* ptype) {
  return Guard(kSource, [&] {
    SHORT type = dao::dbText;
    switch (value_.get().vt) {
      case VT_BOOL: type = dao::dbBoolean; break;
      case VT_I2: type = dao::dbInteger; break;
      case VT_I4: type = dao::dbLong; break;
      default: break;
    }
    SetOut(ptype, type);
  });
}
HRESULT PropertyObject::put_Type(SHORT) { return NotSupported(kSource); }
HRESULT PropertyObject::get_Inherited(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, VARIANT_FALSE); });
}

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
