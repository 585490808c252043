/*
 * Answers the members every field shares straight from Definition(), so each getter fails the same
 * way once the field's owner is gone. Every call runs inside Get or Member, and the members not
 * offered return NotSupported under the DAO.Field source.
 */
#include "engine/com/FieldObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"

namespace engine {

// A fixed value; nothing in the definition changes it.
HRESULT FieldObject::get_CollatingOrder(LONG* pl) { return Get(*this, pl, [&] { return 1033; }); }
HRESULT FieldObject::get_Type(SHORT* ps) { return Get(*this, ps, [&] { return Definition().type; }); }
HRESULT FieldObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(Definition().name); }); }
// Size and Attributes report what EffectiveSize and EffectiveAttributes derive from the
// definition, not its raw fields.
HRESULT FieldObject::get_Size(LONG* pl) { return Get(*this, pl, [&] { return EffectiveSize(Definition()); }); }
// SourceField repeats the field's own name.
HRESULT FieldObject::get_SourceField(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(Definition().name); }); }
HRESULT FieldObject::get_Attributes(LONG* pl) { return Get(*this, pl, [&] { return EffectiveAttributes(Definition()); }); }
HRESULT FieldObject::get_OrdinalPosition(SHORT* ps) { return Get(*this, ps, [&] { return Definition().ordinalPosition; }); }
HRESULT FieldObject::get_ValidationText(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(Definition().validationText); });
}
// Whatever the value, these validation setters throw errPropertyAfterAppend naming the field;
// FieldDefObject overrides them.
HRESULT FieldObject::put_ValidationText(BSTR) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, Definition().name); });
}
HRESULT FieldObject::get_ValidateOnSet(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(Definition().validateOnSet); });
}
HRESULT FieldObject::put_ValidateOnSet(VARIANT_BOOL) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, Definition().name); });
}
HRESULT FieldObject::get_ValidationRule(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(Definition().validationRule); });
}
HRESULT FieldObject::put_ValidationRule(BSTR) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, Definition().name); });
}
// The default always comes back as a BSTR variant, even when its text is empty; this lambda fills
// pvar itself instead of returning a value.
HRESULT FieldObject::get_DefaultValue(VARIANT* pvar) {
  return Get(*this, pvar, [&](auto*) {
    pvar->bstrVal = NewBstr(Definition().defaultValue);
    pvar->vt = VT_BSTR;
  });
}
HRESULT FieldObject::get_Required(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(Definition().required); }); }
HRESULT FieldObject::get_AllowZeroLength(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(Definition().allowZeroLength); }); }
// The members from here on are not offered; those with an out pointer hand it to NotSupported too.
HRESULT FieldObject::get_ForeignName(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT FieldObject::put_ForeignName(BSTR) { return NotSupported(kSource); }
HRESULT FieldObject::AppendChunk(VARIANT) { return NotSupported(kSource); }
HRESULT FieldObject::GetChunk(LONG, LONG, VARIANT* out) { return NotSupported(kSource, out); }
HRESULT FieldObject::FieldSize(LONG* out) { return NotSupported(kSource, out); }
HRESULT FieldObject::CreateProperty(VARIANT, VARIANT, VARIANT, VARIANT, dao::Property** pprp) {
  return NotSupported(kSource, pprp);
}
HRESULT FieldObject::get_OriginalValue(VARIANT* out) { return NotSupported(kSource, out); }
HRESULT FieldObject::get_VisibleValue(VARIANT* out) { return NotSupported(kSource, out); }

}  // namespace engine
