// Built-in properties: a snapshot of an object's properties, read-only.
#pragma once

#include <string>
#include <vector>

#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/OwnedVariant.h"

namespace engine {

class PropertyObject : public ComObject<dao::Property> {
 public:
  // Takes the value over (value is left VT_EMPTY).
  PropertyObject(std::string name, VARIANT* value);

  const std::string& ItemName() const { return name_; }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Value(VARIANT* pval) override;
  HRESULT put_Value(VARIANT val) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT get_Type(SHORT* ptype) override;
  HRESULT put_Type(SHORT type) override;
  HRESULT get_Inherited(VARIANT_BOOL* pb) override;

 protected:
  ~PropertyObject() override;

 private:
  std::string name_;
  OwnedVariant value_;
};

using PropertiesCollection = CollectionObject<dao::Properties, dao::Property, PropertyObject>;

// Collects the built-in properties of one object. The collection answers
// 3270 for a name it lacks and 3265 for a position out of range.
class PropertyList {
 public:
  PropertyList& Text(const std::string& name, const std::string& value);
  PropertyList& Long(const std::string& name, long value);
  PropertyList& Bool(const std::string& name, bool value);
  // The Properties collection, for an out-pointer.
  dao::Properties* Build();

 private:
  std::vector<Ref<PropertyObject>> items_;
};

}  // namespace engine
