#include "engine/com/FieldObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"

namespace engine {

HRESULT FieldObject::get_CollatingOrder(LONG* pl) {
  return Guard(kSource, [&] {
    Definition();
    SetOut(pl, 1033);
  });
}
HRESULT FieldObject::get_Type(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, Definition().type); });
}
HRESULT FieldObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Definition().name); }); });
}
HRESULT FieldObject::get_Size(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveSize(Definition())); });
}
HRESULT FieldObject::get_SourceField(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Definition().name); }); });
}
HRESULT FieldObject::get_Attributes(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveAttributes(Definition())); });
}
HRESULT FieldObject::get_OrdinalPosition(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, Definition().ordinalPosition); });
}
HRESULT FieldObject::get_ValidationText(BSTR* pbstr) {
  return Guard(kSource, [&] {
    Definition();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT FieldObject::put_ValidationText(BSTR) { return NotSupported(kSource); }
HRESULT FieldObject::get_ValidateOnSet(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    Definition();
    SetOut(pb, VARIANT_FALSE);
  });
}
HRESULT FieldObject::put_ValidateOnSet(VARIANT_BOOL) { return NotSupported(kSource); }
HRESULT FieldObject::get_ValidationRule(BSTR* pbstr) {
  return Guard(kSource, [&] {
    Definition();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT FieldObject::put_ValidationRule(BSTR) { return NotSupported(kSource); }
HRESULT FieldObject::get_DefaultValue(VARIANT* pvar) {
  if (pvar) VariantInit(pvar);
  return Guard(kSource, [&] {
    Out(pvar);
    pvar->bstrVal = NewBstr(Definition().defaultValue);
    pvar->vt = VT_BSTR;
  });
}
HRESULT FieldObject::get_Required(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(Definition().required)); });
}
HRESULT FieldObject::get_AllowZeroLength(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(Definition().allowZeroLength)); });
}
HRESULT FieldObject::get_ForeignName(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT FieldObject::put_ForeignName(BSTR) { return NotSupported(kSource); }
HRESULT FieldObject::AppendChunk(VARIANT) { return NotSupported(kSource); }
HRESULT FieldObject::GetChunk(LONG, LONG, VARIANT*) { return NotSupported(kSource); }
HRESULT FieldObject::FieldSize(LONG*) { return NotSupported(kSource); }
HRESULT FieldObject::CreateProperty(VARIANT, VARIANT, VARIANT, VARIANT, dao::Property** pprp) {
  return NotSupported(kSource, pprp);
}
HRESULT FieldObject::get_OriginalValue(VARIANT*) { return NotSupported(kSource); }
HRESULT FieldObject::get_VisibleValue(VARIANT*) { return NotSupported(kSource); }

}  // namespace engine
