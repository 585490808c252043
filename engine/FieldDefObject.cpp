/*
 * Serves a field definition through its COM methods, keeping its state in def_ and tying it to a
 * table through table_. Getters copy from def_, and a few of them report fixed values. Setters
 * first check whether the change is still allowed, then store it in def_. Some setters then call
 * Save, which writes the definition through the table only once that table is in the file. Type
 * and Size are locked once the table is in the file, and Name once the field is in a collection.
 */
#include "engine/FieldDefObject.h"

#include "engine/Arguments.h"
#include "engine/Errors.h"
#include "engine/PropertyObjects.h"
#include "engine/TableDefObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {
constexpr const char* kSource = "DAO.Field";
}

// A field with no table, or one whose table is not yet in the file, may still be given a new Type
// or Size.
void FieldDefObject::CheckDefinable() const {
  if (table_ && table_->InFile()) Throw(dao::errPropertyAfterAppend, def_.name);
}

// Before the table is in the file, the change stays in def_ alone.
void FieldDefObject::Save() {
  if (table_ && table_->InFile()) table_->SaveField(def_);
}

HRESULT FieldDefObject::get_Properties(dao::Properties** ppprops) {
  // Cleared before Guard runs, so that a failed call leaves the caller a null pointer rather than
  // whatever it passed in.
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    SetOut(ppprops, [&] {
      // Size and Attributes go through EffectiveSize and EffectiveAttributes, the same values that
      // get_Size and get_Attributes return, not the raw def_ fields.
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
  });
}
HRESULT FieldDefObject::get_CollatingOrder(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, 1033); });
}
HRESULT FieldDefObject::get_Type(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, def_.type); });
}
HRESULT FieldDefObject::put_Type(SHORT Type) {
  return Guard(kSource, [&] {
    CheckDefinable();
    // Checked after CheckDefinable, so a field already in the file reports the append error even
    // for an invalid type.
    if (!IsValidFieldType(Type)) Throw(dao::errInvalidFieldType);
    def_.type = Type;
  });
}
HRESULT FieldDefObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(def_.name); }); });
}
HRESULT FieldDefObject::put_Name(BSTR Name) {
  return Guard(kSource, [&] {
    // Keyed on inCollection_, not on the file: a field cannot be renamed once it is appended, even
    // before its table is written.
    if (inCollection_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.name = Text(Name);
  });
}
HRESULT FieldDefObject::get_Size(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveSize(def_)); });
}
HRESULT FieldDefObject::put_Size(LONG Size) {
  return Guard(kSource, [&] {
    CheckDefinable();
    // Zero is accepted. Only a negative size is refused.
    if (Size < 0) Throw(dao::errInvalidArgument, "Size");
    def_.size = Size;
  });
}
HRESULT FieldDefObject::get_SourceField(BSTR* pbstr) {
  // Reports the field's own name.
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(def_.name); }); });
}
HRESULT FieldDefObject::get_SourceTable(BSTR* pbstr) {
  // A field with no table reports an empty string.
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(table_ ? table_->ItemName() : std::string()); }); });
}
HRESULT FieldDefObject::get_Value(VARIANT* pvar) {
  return Guard(kSource, [&] {
    if (pvar) VariantInit(pvar);
    Throw(dao::errInvalidOperation, "a field of a definition has no value");
  });
}
HRESULT FieldDefObject::put_Value(VARIANT) {
  return Guard(kSource, [&] { Throw(dao::errInvalidOperation, "a field of a definition has no value"); });
}
HRESULT FieldDefObject::get_Attributes(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveAttributes(def_)); });
}
HRESULT FieldDefObject::put_Attributes(LONG Attr) {
  return Guard(kSource, [&] {
    // The XOR marks the bits that would change. Only a change to the auto-increment bit is refused
    // once the table is in the file, and changes to any other bit are stored and saved.
    if (table_ && table_->InFile() && ((Attr ^ def_.attributes) & dao::dbAutoIncrField))
      Throw(dao::errPropertyAfterAppend, def_.name);
    def_.attributes = Attr;
    Save();
  });
}
HRESULT FieldDefObject::get_OrdinalPosition(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, def_.ordinalPosition); });
}
HRESULT FieldDefObject::put_OrdinalPosition(SHORT Pos) {
  return Guard(kSource, [&] {
    if (Pos < 0) Throw(dao::errInvalidArgument, "OrdinalPosition");
    def_.ordinalPosition = Pos;
    Save();
  });
}
HRESULT FieldDefObject::get_ValidationText(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(""); }); });
}
HRESULT FieldDefObject::put_ValidationText(BSTR) { return NotSupported(kSource); }
HRESULT FieldDefObject::get_ValidateOnSet(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, VARIANT_FALSE); });
}
HRESULT FieldDefObject::put_ValidateOnSet(VARIANT_BOOL) { return NotSupported(kSource); }
HRESULT FieldDefObject::get_ValidationRule(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(""); }); });
}
HRESULT FieldDefObject::put_ValidationRule(BSTR) { return NotSupported(kSource); }
HRESULT FieldDefObject::get_DefaultValue(VARIANT* pvar) {
  return Guard(kSource, [&] {
    // Out is called before pvar is written.
    Out(pvar);
    VariantInit(pvar);
    // bstrVal is filled before vt is set, so if NewBstr throws, the VARIANT is still the empty one
    // VariantInit made.
    pvar->bstrVal = NewBstr(def_.defaultValue);
    pvar->vt = VT_BSTR;
  });
}
HRESULT FieldDefObject::put_DefaultValue(VARIANT var) {
  return Guard(kSource, [&] {
    const auto text = OptionalText(var);
    // Any argument that does not give text is refused as an invalid argument.
    if (!text) Throw(dao::errInvalidArgument, "DefaultValue");
    // The limit counts bytes of the stored string, not characters.
    if (text->size() > 255) Throw(dao::errInvalidPropertyValue, "DefaultValue");
    def_.defaultValue = *text;
    Save();
  });
}
HRESULT FieldDefObject::get_Required(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(def_.required)); });
}
HRESULT FieldDefObject::put_Required(VARIANT_BOOL b) {
  return Guard(kSource, [&] {
    // Any value other than VARIANT_FALSE counts as true, not only VARIANT_TRUE.
    def_.required = b != VARIANT_FALSE;
    Save();
  });
}
HRESULT FieldDefObject::get_AllowZeroLength(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(def_.allowZeroLength)); });
}
HRESULT FieldDefObject::put_AllowZeroLength(VARIANT_BOOL b) {
  return Guard(kSource, [&] {
    def_.allowZeroLength = b != VARIANT_FALSE;
    Save();
  });
}
HRESULT FieldDefObject::get_DataUpdatable(VARIANT_BOOL* pb) {
  // A definition never reports its data as updatable.
  return Guard(kSource, [&] { SetOut(pb, VARIANT_FALSE); });
}
HRESULT FieldDefObject::get_ForeignName(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT FieldDefObject::put_ForeignName(BSTR) { return NotSupported(kSource); }
HRESULT FieldDefObject::AppendChunk(VARIANT) { return NotSupported(kSource); }
HRESULT FieldDefObject::GetChunk(LONG, LONG, VARIANT*) { return NotSupported(kSource); }
HRESULT FieldDefObject::FieldSize(LONG*) { return NotSupported(kSource); }
HRESULT FieldDefObject::CreateProperty(VARIANT, VARIANT, VARIANT, VARIANT, dao::Property** pprp) {
  return NotSupported(kSource, pprp);
}
HRESULT FieldDefObject::get_CollectionIndex(SHORT* ps) {
  // Reports def_.ordinalPosition as the collection index.
  return Guard(kSource, [&] { SetOut(ps, def_.ordinalPosition); });
}
HRESULT FieldDefObject::get_OriginalValue(VARIANT*) { return NotSupported(kSource); }
HRESULT FieldDefObject::get_VisibleValue(VARIANT*) { return NotSupported(kSource); }

}  // namespace engine
