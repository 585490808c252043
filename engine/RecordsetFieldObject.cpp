/*
 * Serves one field of a recordset through its COM methods, using the recordset in recordset_ and
 * the position position_. Every call goes through Recordset(), which throws when the recordset is
 * gone or no longer open. The definition is read again from the recordset's schema on each call.
 * Setters for the definition are refused with name_. Only Value writes, through the recordset's
 * PutValue.
 */
#include "engine/RecordsetFieldObject.h"

#include "engine/Arguments.h"
#include "engine/Errors.h"
#include "engine/PropertyObjects.h"
#include "engine/RecordsetObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {
constexpr const char* kSource = "DAO.Field";
}

RecordsetObject& RecordsetFieldObject::Recordset() const {
  if (!recordset_) Throw(dao::errObjectInvalid, "the recordset is gone");
  // CheckOpen runs on every access, so a field object outlives a closed recordset only as an
  // object that fails every call.
  recordset_->CheckOpen();
  return *recordset_;
}

const FieldDef& RecordsetFieldObject::Def() const {
  // position_ indexes the schema's fields with no bounds check here.
  return Recordset().Schema().fields[static_cast<std::size_t>(position_)];
}


HRESULT RecordsetFieldObject::get_Properties(dao::Properties** ppprops) {
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    // Def() is read before SetOut, so a closed recordset fails the call before any property object
    // is built.
    const FieldDef& def = Def();
    SetOut(ppprops, [&] {
      return PropertyList()
          .Text("Name", def.name)
          .Long("Type", def.type)
          .Long("Size", EffectiveSize(def))
          .Long("Attributes", EffectiveAttributes(def))
          .Text("SourceTable", Recordset().Schema().name)
          .Build();
    });
  });
}
HRESULT RecordsetFieldObject::get_CollatingOrder(LONG* pl) {
  return Guard(kSource, [&] {
    // Called only for its checks, so even this fixed value fails once the recordset is closed.
    Recordset();
    SetOut(pl, 1033);
  });
}
HRESULT RecordsetFieldObject::get_Type(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, Def().type); });
}
HRESULT RecordsetFieldObject::put_Type(SHORT) {
  // Uses name_, not Def().name, so the error can be raised without touching the recordset.
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Def().name); }); });
}
HRESULT RecordsetFieldObject::put_Name(BSTR) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_Size(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveSize(Def())); });
}
HRESULT RecordsetFieldObject::put_Size(LONG) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_SourceField(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Def().name); }); });
}
HRESULT RecordsetFieldObject::get_SourceTable(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Recordset().Schema().name); }); });
}
HRESULT RecordsetFieldObject::get_Value(VARIANT* pvar) {
  // Initialised before Guard, so a failure such as a closed recordset leaves the caller an empty
  // VARIANT.
  if (pvar) VariantInit(pvar);
  return Guard(kSource, [&] {
    Out(pvar);
    Recordset().GetValue(position_, pvar);
  });
}
HRESULT RecordsetFieldObject::put_Value(VARIANT Val) {
  return Guard(kSource, [&] { Recordset().PutValue(position_, Val); });
}
HRESULT RecordsetFieldObject::get_Attributes(LONG* pl) {
  return Guard(kSource, [&] { SetOut(pl, EffectiveAttributes(Def())); });
}
HRESULT RecordsetFieldObject::put_Attributes(LONG) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_OrdinalPosition(SHORT* ps) {
  return Guard(kSource, [&] { SetOut(ps, Def().ordinalPosition); });
}
HRESULT RecordsetFieldObject::put_OrdinalPosition(SHORT) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_ValidationText(BSTR* pbstr) {
  return Guard(kSource, [&] {
    Recordset();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT RecordsetFieldObject::put_ValidationText(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::get_ValidateOnSet(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    Recordset();
    SetOut(pb, VARIANT_FALSE);
  });
}
HRESULT RecordsetFieldObject::put_ValidateOnSet(VARIANT_BOOL) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::get_ValidationRule(BSTR* pbstr) {
  return Guard(kSource, [&] {
    Recordset();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT RecordsetFieldObject::put_ValidationRule(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::get_DefaultValue(VARIANT* pvar) {
  if (pvar) VariantInit(pvar);
  return Guard(kSource, [&] {
    Out(pvar);
    // bstrVal is filled before vt is set, so if NewBstr throws, the VARIANT stays empty.
    pvar->bstrVal = NewBstr(Def().defaultValue);
    pvar->vt = VT_BSTR;
  });
}
HRESULT RecordsetFieldObject::put_DefaultValue(VARIANT) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_Required(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(Def().required)); });
}
HRESULT RecordsetFieldObject::put_Required(VARIANT_BOOL) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_AllowZeroLength(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] { SetOut(pb, ToVariantBool(Def().allowZeroLength)); });
}
HRESULT RecordsetFieldObject::put_AllowZeroLength(VARIANT_BOOL) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_DataUpdatable(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    RecordsetObject& recordset = Recordset();
    // The field is updatable only when the recordset is not read-only and the field is not
    // auto-increment.
    SetOut(pb, ToVariantBool(!recordset.ReadOnly() && !(Def().attributes & dao::dbAutoIncrField)));
  });
}
HRESULT RecordsetFieldObject::get_ForeignName(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT RecordsetFieldObject::put_ForeignName(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::AppendChunk(VARIANT) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::GetChunk(LONG, LONG, VARIANT*) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::FieldSize(LONG*) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::CreateProperty(VARIANT, VARIANT, VARIANT, VARIANT, dao::Property** pprp) {
  return NotSupported(kSource, pprp);
}
HRESULT RecordsetFieldObject::get_CollectionIndex(SHORT* ps) {
  return Guard(kSource, [&] {
    Recordset();
    // Reports the position in the recordset's fields, not the definition's ordinal position.
    SetOut(ps, static_cast<SHORT>(position_));
  });
}
HRESULT RecordsetFieldObject::get_OriginalValue(VARIANT*) { return NotSupported(kSource); }
HRESULT RecordsetFieldObject::get_VisibleValue(VARIANT*) { return NotSupported(kSource); }

}  // namespace engine
