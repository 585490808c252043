// Properties: an object's built-in properties, with their types and values,
// and the user-defined ones its file keeps (MSysDaoObjectProperties).
//
// A built-in property is read-only unless its object gave a setter, which
// is the object's own member (its checks and errors: 3268 once the object
// is in a collection, 3271 for a value it refuses); a read-only one answers
// 3032, and Name and Type of a built-in one 3268. A user-defined property
// is made by CreateProperty (Name, Type, Value writable until it is in a
// collection) and appended to the object's Properties: 3367 for a name the
// object already has, 3385 for a Null value, 3421 for a value its Type
// cannot hold, 3219 while the object is not in the file; from then on each
// change of its Value is saved. Delete removes a user-defined property from
// the file (3384 for a built-in one); a name the collection lacks is 3270,
// to Item and to Delete alike. Each get_Properties makes a new collection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/com/Arguments.h"
#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/storage/Catalog.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/OwnedVariant.h"

namespace engine {

class DatabaseObject;

class PropertyObject : public ComObject<dao::Property> {
 public:
  static constexpr const char* kSource = "DAO.Property";

  // Sets a built-in property through its object's member, which records
  // its own failure; throws for a value that cannot be the member's type.
  using Setter = std::function<HRESULT(const VARIANT&)>;
  // Saves a user-defined property in the file.
  using Saver = std::function<void(const StoredProperty&)>;

  // A built-in property; takes the value over (value is left VT_EMPTY).
  PropertyObject(std::string name, SHORT type, VARIANT* value, Setter set = {});
  // A user-defined property: new (CreateProperty) or read from the file.
  PropertyObject(std::string name, SHORT type, const VARIANT& value, bool ddl);
  explicit PropertyObject(const StoredProperty& stored, bool inherited = false);

  const std::string& ItemName() const { return name_; }
  bool UserDefined() const { return userDefined_; }
  bool InCollection() const { return static_cast<bool>(save_); }
  // The property as the file keeps it: 3385 for a Null value, 3421 for one
  // its type cannot hold.
  StoredProperty Stored() const;
  // Joins an object's Properties: save keeps each change of the value.
  void Join(Saver save) { save_ = std::move(save); }
  void Leave() { save_ = nullptr; }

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
  // 3268 for a built-in property, or a user-defined one in a collection.
  void CheckDefinable() const;

  std::string name_;
  SHORT type_;
  OwnedVariant value_;
  Setter set_;
  Saver save_;
  bool userDefined_ = false;
  bool ddl_ = false;
  bool inherited_ = false;
};

using PropertiesCollection = CollectionObject<dao::Properties, dao::Property, PropertyObject>;

// Where an object's user-defined properties live: its database and its
// place in the file's catalogue. No database: the object is not in a file.
struct PropertyHome {
  DatabaseObject* db = nullptr;
  PropertyOwner owner;
};

// Collects the properties of one object.
class PropertyList {
 public:
  using Setter = PropertyObject::Setter;

  PropertyList& Text(const std::string& name, const std::string& value, Setter set = {});
  PropertyList& Long(const std::string& name, long value, Setter set = {});
  PropertyList& Short(const std::string& name, SHORT value, Setter set = {});
  PropertyList& Bool(const std::string& name, bool value, Setter set = {});
  PropertyList& Date(const std::string& name, double value);
  // User-defined properties of another object, shown as inherited.
  PropertyList& Inherited(const PropertyHome& from);
  // The Properties collection, for an out-pointer: the built-in properties,
  // then the user-defined ones of home (which Append and Delete change).
  dao::Properties* Build(const PropertyHome& home = {});

 private:
  PropertyList& Add(const std::string& name, SHORT type, VARIANT* value, Setter set);

  std::vector<Ref<PropertyObject>> items_;
};

// A user-defined property for CreateProperty(Name, Type, Value, DDL).
dao::Property* NewUserProperty(const VARIANT& name, const VARIANT& type, const VARIANT& value, const VARIANT& ddl);

// Setters of built-in properties through an object's member.
template <class Object>
PropertyObject::Setter TextSetter(Object* object, HRESULT (Object::*put)(BSTR)) {
  return [self = Ref<Object>::Retain(object), put](const VARIANT& value) -> HRESULT {
    const auto text = OptionalText(value);
    if (!text) Throw(dao::errInvalidPropertyValue);
    const std::unique_ptr<OLECHAR, decltype(&SysFreeString)> bstr(NewBstr(*text), &SysFreeString);
    return (self.get()->*put)(bstr.get());
  };
}
template <class Object>
PropertyObject::Setter VariantSetter(Object* object, HRESULT (Object::*put)(VARIANT)) {
  return [self = Ref<Object>::Retain(object), put](const VARIANT& value) -> HRESULT {
    return (self.get()->*put)(value);
  };
}
template <class Object>
PropertyObject::Setter BoolSetter(Object* object, HRESULT (Object::*put)(VARIANT_BOOL)) {
  return [self = Ref<Object>::Retain(object), put](const VARIANT& value) -> HRESULT {
    const auto flag = OptionalBool(value);
    if (!flag) Throw(dao::errInvalidPropertyValue);
    return (self.get()->*put)(ToVariantBool(*flag));
  };
}
template <class Object, class Number>
PropertyObject::Setter NumberSetter(Object* object, HRESULT (Object::*put)(Number)) {
  return [self = Ref<Object>::Retain(object), put](const VARIANT& value) -> HRESULT {
    const auto number = OptionalLong(value);
    if (!number) Throw(dao::errInvalidPropertyValue);
    return (self.get()->*put)(static_cast<Number>(*number));
  };
}

}  // namespace engine
