#include "engine/com/FieldDefObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/TableDefObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
void FieldDefObject::CheckDefinable() const {
  if (TableDefObject* table = Table(); table && table->InFile()) Throw(dao::errPropertyAfterAppend, def_.name);
}

void FieldDefObject::Save() {
  if (TableDefObject* table = Table(); table && table->InFile()) table->SaveField(def_);
}

HRESULT FieldDefObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    return PropertyList()
        .Text("Name", def_.name)
        .Long("Type", def_.type)
        .Long("Size", EffectiveSize(def_))
        .Long("Attributes", EffectiveAttributes(def_))
        .Bool("Required", def_.required)
        .Bool("AllowZeroLength", def_.allowZeroLength)
        .Text("DefaultValue", def_.defaultValue)
        .Long("OrdinalPosition", def_.ordinalPosition)
        .Build();
  });
}
HRESULT FieldDefObject::put_Type(SHORT Type) {
  return Member(*this, [&] {
    CheckDefinable();
    if (!IsValidFieldType(Type)) Throw(dao::errInvalidFieldType);
    def_.type = Type;
  });
}
HRESULT FieldDefObject::put_Name(BSTR Name) {
  return Member(*this, [&] {
    if (inCollection_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.name = Text(Name);
  });
}
HRESULT FieldDefObject::put_Size(LONG Size) {
  return Member(*this, [&] {
    CheckDefinable();
    if (Size < 0) Throw(dao::errInvalidArgument, "Size");
    def_.size = Size;
  });
}
HRESULT FieldDefObject::get_SourceTable(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(Table() ? Table()->ItemName() : std::string()); }); }
HRESULT FieldDefObject::get_Value(VARIANT* pvar) {
  return Get(*this, pvar, [&](VARIANT*) { Throw(dao::errInvalidOperation, "a field of a definition has no value"); });
}
HRESULT FieldDefObject::put_Value(VARIANT) {
  return Member(*this, [&] { Throw(dao::errInvalidOperation, "a field of a definition has no value"); });
}
HRESULT FieldDefObject::put_Attributes(LONG Attr) {
  return Member(*this, [&] {
    if (TableDefObject* table = Table(); table && table->InFile() && ((Attr ^ def_.attributes) & dao::dbAutoIncrField))
      Throw(dao::errPropertyAfterAppend, def_.name);
    def_.attributes = Attr;
    Save();
  });
}
HRESULT FieldDefObject::put_OrdinalPosition(SHORT Pos) {
  return Member(*this, [&] {
    if (Pos < 0) Throw(dao::errInvalidArgument, "OrdinalPosition");
    def_.ordinalPosition = Pos;
    Save();
  });
}
HRESULT FieldDefObject::put_DefaultValue(VARIANT var) {
  return Member(*this, [&] {
    const auto text = OptionalText(var);
    if (!text) Throw(dao::errInvalidArgument, "DefaultValue");
    if (text->size() > 255) Throw(dao::errInvalidPropertyValue, "DefaultValue");
    def_.defaultValue = *text;
    Save();
  });
}
HRESULT FieldDefObject::put_Required(VARIANT_BOOL b) {
  return Member(*this, [&] {
    def_.required = b != VARIANT_FALSE;
    Save();
  });
}
HRESULT FieldDefObject::put_AllowZeroLength(VARIANT_BOOL b) {
  return Member(*this, [&] {
    def_.allowZeroLength = b != VARIANT_FALSE;
    Save();
  });
}
HRESULT FieldDefObject::get_DataUpdatable(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }
HRESULT FieldDefObject::get_CollectionIndex(SHORT* ps) { return Get(*this, ps, [&] { return def_.ordinalPosition; }); }
HRESULT FieldDefObject::get_ForeignName(BSTR* pbstr) {
  if (!relationField_) return FieldObject::get_ForeignName(pbstr);
  return Get(*this, pbstr, [&] { return NewBstr(def_.foreignName); });
}
HRESULT FieldDefObject::put_ForeignName(BSTR bstr) {
  if (!relationField_) return FieldObject::put_ForeignName(bstr);
  return Member(*this, [&] {
    if (fixed_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.foreignName = Text(bstr);
  });
}

}  // namespace engine
