/*
 * Implements Property objects and the Properties collection that is made for each request. A
 * built-in property owns its VARIANT and may pass writes to its object's setter. A user-defined
 * one, once appended, holds a Saver that writes each Value change through the database's
 * ChangeSchema. Build puts the built-ins first, then the file's user properties for the owner, and
 * gives the collection append and delete callbacks that share that Saver.
 */
#include "engine/com/PropertyObjects.h"

#include "engine/com/DatabaseObject.h"
#include "engine/com/DatabaseReplicas.h"
#include "engine/com/Members.h"
#include "engine/storage/FieldValue.h"

#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

FieldDef DefOfType(SHORT type) {
  FieldDef def;
  def.name = "Property";
  def.type = type;
  // Zero-length text is allowed, so an empty string is a value a property can hold.
  def.allowZeroLength = true;
  return def;
}

void CopyInto(const VARIANT& from, OwnedVariant& to) {
  VARIANT copy;
  VariantInit(&copy);
  // Deref first, so a by-reference VARIANT copies its target. A failed copy is reported as out of
  // memory.
  if (FAILED(VariantCopy(&copy, &Deref(from)))) throw std::bad_alloc();
  to = OwnedVariant::Adopt(copy);
}

}  // namespace

PropertyObject::PropertyObject(std::string name, SHORT type, VARIANT* value, Setter set)
    : name_(std::move(name)), type_(type), value_(OwnedVariant::Adopt(*value)), set_(std::move(set)) {
  // The value is adopted, and the caller's VARIANT is then emptied so only this object frees it.
  VariantInit(value);
}

PropertyObject::PropertyObject(std::string name, SHORT type, const VARIANT& value, bool ddl)
    : name_(std::move(name)), type_(type), userDefined_(true), ddl_(ddl) {
  // CreateProperty's value is copied, not adopted: the caller keeps its own.
  CopyInto(value, value_);
}

PropertyObject::PropertyObject(const StoredProperty& stored, bool inherited)
    : name_(stored.name), type_(stored.type), userDefined_(true), ddl_(stored.ddl), inherited_(inherited) {
  VARIANT value;
  VariantInit(&value);
  ToVariant(ViewOf(stored.value), DefOfType(stored.type), &value);
  value_ = OwnedVariant::Adopt(value);
}

PropertyObject::~PropertyObject() = default;

StoredProperty PropertyObject::Stored() const {
  const VARIANT& value = value_.get();
  // Null and Empty cannot be stored, so they fail here before any conversion.
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) Throw(dao::errPropertyNull, name_);
  StoredProperty stored;
  stored.name = name_;
  stored.type = type_;
  stored.ddl = ddl_;
  ToValue(value, DefOfType(type_), &stored.value);
  return stored;
}

void PropertyObject::CheckDefinable() const {
  // Name and Type change only on a user-defined property that is not yet in a collection (no
  // Saver).
  if (!userDefined_ || InCollection()) Throw(dao::errPropertyAfterAppend, name_);
}

HRESULT PropertyObject::get_Properties(dao::Properties** ppprops) { return NotSupported(kSource, ppprops); }
HRESULT PropertyObject::get_Value(VARIANT* pval) {
  return Get(*this, pval, [&](auto*) {
    // Copied so the caller owns its own BSTR or reference.
    if (FAILED(VariantCopy(pval, &value_.get()))) throw std::bad_alloc();
  });
}
HRESULT PropertyObject::put_Value(VARIANT val) {
  HRESULT set = S_OK;
  const HRESULT hr = Member(*this, [&] {
    if (set_) {
      set = set_(Deref(val));
      // The setter's HRESULT is the answer even when Member succeeds, and the shown value changes
      // only when the setter succeeded.
      if (SUCCEEDED(set)) CopyInto(val, value_);
      return;
    }
    // A built-in property without a setter, and an inherited one, are read-only.
    if (!userDefined_ || inherited_) Throw(dao::errCannotPerform, name_ + " is read-only");
    OwnedVariant old;
    // The old value is kept so that a failed save restores it, leaving memory and file alike.
    CopyInto(value_.get(), old);
    CopyInto(val, value_);
    // Not appended yet: the change stays in memory only.
    if (!save_) return;
    try {
      save_(Stored());
    } catch (...) {
      value_ = std::move(old);
      throw;
    }
  });
  // A failure of Member comes first; otherwise the setter's own result is returned.
  return FAILED(hr) ? hr : set;
}
HRESULT PropertyObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(name_); }); }
HRESULT PropertyObject::put_Name(BSTR bstr) {
  return Member(*this, [&] {
    CheckDefinable();
    name_ = Text(bstr);
  });
}
HRESULT PropertyObject::get_Type(SHORT* ptype) { return Get(*this, ptype, [&] { return type_; }); }
HRESULT PropertyObject::put_Type(SHORT type) {
  return Member(*this, [&] {
    CheckDefinable();
    if (!IsValidFieldType(type)) Throw(dao::errInvalidFieldType);
    type_ = type;
  });
}
HRESULT PropertyObject::get_Inherited(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(inherited_); }); }

PropertyList& PropertyList::Add(const std::string& name, SHORT type, VARIANT* value, Setter set) {
  items_.push_back(Make<PropertyObject>(name, type, value, std::move(set)));
  return *this;
}

PropertyList& PropertyList::Text(const std::string& name, const std::string& value, Setter set) {
  VARIANT v;
  v.vt = VT_BSTR;
  // Add's PropertyObject adopts this VARIANT, so the BSTR made here is freed by the property.
  v.bstrVal = NewBstr(value);
  return Add(name, dao::dbText, &v, std::move(set));
}

PropertyList& PropertyList::Long(const std::string& name, long value, Setter set) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = static_cast<LONG>(value);
  return Add(name, dao::dbLong, &v, std::move(set));
}

PropertyList& PropertyList::Short(const std::string& name, SHORT value, Setter set) {
  VARIANT v;
  v.vt = VT_I2;
  v.iVal = value;
  return Add(name, dao::dbInteger, &v, std::move(set));
}

PropertyList& PropertyList::Bool(const std::string& name, bool value, Setter set) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = ToVariantBool(value);
  return Add(name, dao::dbBoolean, &v, std::move(set));
}

PropertyList& PropertyList::Date(const std::string& name, double value) {
  VARIANT v;
  PutDate(value, &v);
  // Given no setter, a Date property is always read-only.
  return Add(name, dao::dbDate, &v, {});
}

PropertyList& PropertyList::Inherited(const PropertyHome& from) {
  // An object that is not in a file has nothing to inherit.
  if (!from.db) return *this;
  for (const auto& stored : from.db->File().GetCatalog().UserProperties(from.owner))
    items_.push_back(Make<PropertyObject>(stored, true));
  return *this;
}

dao::Properties* PropertyList::Build(const PropertyHome& home) {
  PropertyObject::Saver save;
  if (home.db) {
    // The saver retains the database, so properties can still be saved after the caller releases
    // it; for owner kind 'D' it also calls ReplicableChanged.
    save = [db = Ref<DatabaseObject>::Retain(home.db), owner = home.owner](const StoredProperty& property) {
      db->ChangeSchema([&](Catalog& catalog) {
        catalog.SaveUserProperty(owner, property);
        if (owner.kind == 'D') ReplicableChanged(catalog, property);
      });
    };
    // User properties from the file follow the built-ins and join the saver at once, so each
    // change to them is saved.
    for (const auto& stored : home.db->File().GetCatalog().UserProperties(home.owner)) {
      auto property = Make<PropertyObject>(stored);
      property->Join(save);
      items_.push_back(std::move(property));
    }
  }
  auto collection = Make<PropertiesCollection>("DAO.Properties", std::move(items_));
  // DAO's users trap 3270 for a property an object lacks (and then create it).
  collection->SetMissingName(dao::errPropertyNotFound);
  PropertiesCollection* self = collection.get();
  // The callbacks reach the collection's Items through a raw pointer captured here.
  const auto append = [self, save](IDispatch* object) {
    auto property = Unwrap<PropertyObject>(object);
    if (!property || !property->UserDefined()) Throw(dao::errInvalidArgument, "not a property made by CreateProperty");
    // No saver means the owner is not in a file, so nothing can be appended yet.
    if (!save) Throw(dao::errInvalidOperation, "the object is not in the file yet");
    const std::string& name = property->ItemName();
    if (name.empty()) Throw(dao::errInvalidArgument, "a property needs a name");
    CheckName(name);
    for (const auto& existing : self->Items())
      if (existing.get() == property.get() || SameName(existing->ItemName(), name)) Throw(dao::errNameInCollection, name);
    if (property->InCollection()) Throw(dao::errNameInCollection, name);
    // Stored() runs before Join, so a Null or unconvertible value fails here and nothing is
    // changed.
    save(property->Stored());
    property->Join(save);
    self->Items().push_back(std::move(property));
  };
  const auto remove = [self, db = Ref<DatabaseObject>::Retain(home.db), owner = home.owner](const std::string& name) {
    auto& items = self->Items();
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (!SameName((*it)->ItemName(), name)) continue;
      if (!(*it)->UserDefined() || !(*it)->InCollection()) Throw(dao::errBuiltInProperty, name);
      // The property is dropped from the catalogue first; only then does it lose its saver and
      // leave the list, so a failed drop leaves it in place.
      db->ChangeSchema([&](Catalog& catalog) { catalog.DropUserProperty(owner, (*it)->ItemName()); });
      (*it)->Leave();
      items.erase(it);
      return;
    }
    // A name the collection lacks gives the same error that Item gives.
    Throw(dao::errPropertyNotFound, name);
  };
  collection->SetEditing(append, remove);
  return collection.Detach();
}

dao::Property* NewUserProperty(const VARIANT& name, const VARIANT& type, const VARIANT& value, const VARIANT& ddl) {
  const VARIANT& given = Deref(value);
  // The type defaults to the value's own; an omitted value is treated as Empty, with dbText as the
  // fallback.
  SHORT shown = DaoTypeOfVariant(IsOmitted(given) ? VARTYPE{VT_EMPTY} : given.vt, dao::dbText);
  if (const auto number = OptionalLong(type)) {
    // A Type beyond a SHORT, or not a valid field type, is refused before the cast.
    if (*number > 0x7FFF || !IsValidFieldType(static_cast<std::int16_t>(*number))) Throw(dao::errInvalidFieldType);
    shown = static_cast<SHORT>(*number);
  }
  VARIANT empty;
  VariantInit(&empty);
  // An omitted Name becomes empty, which Append refuses; an omitted Value becomes Empty, which
  // Stored refuses at Append.
  return Make<PropertyObject>(OptionalText(name).value_or(""), shown, IsOmitted(given) ? empty : given,
                              OptionalBool(ddl).value_or(false))
      .Detach();
}

}  // namespace engine
