#include "engine/com/RecordsetFieldObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/RecordsetObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
RecordsetObject& RecordsetFieldObject::Recordset() const {
  RecordsetObject* recordset = recordset_.GetParent();
  if (!recordset) Throw(dao::errObjectInvalid, "the recordset is gone");
  recordset->CheckOpen();
  return *recordset;
}

const FieldDef& RecordsetFieldObject::Definition() const {
  return Recordset().Schema().fields[static_cast<std::size_t>(position_)];
}


HRESULT RecordsetFieldObject::get_Properties(dao::Properties** ppprops) {
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    const FieldDef& def = Definition();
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
HRESULT RecordsetFieldObject::put_Type(SHORT) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Name(BSTR) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Size(LONG) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_SourceTable(BSTR* pbstr) {
  return Guard(kSource, [&] { SetOut(pbstr, [&] { return NewBstr(Recordset().Schema().name); }); });
}
HRESULT RecordsetFieldObject::get_Value(VARIANT* pvar) {
  if (pvar) VariantInit(pvar);
  return Guard(kSource, [&] {
    Out(pvar);
    Recordset().GetValue(position_, pvar);
  });
}
HRESULT RecordsetFieldObject::put_Value(VARIANT Val) {
  return Guard(kSource, [&] { Recordset().PutValue(position_, Val); });
}
HRESULT RecordsetFieldObject::put_Attributes(LONG) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_OrdinalPosition(SHORT) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_DefaultValue(VARIANT) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Required(VARIANT_BOOL) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_AllowZeroLength(VARIANT_BOOL) {
  return Guard(kSource, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_DataUpdatable(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    RecordsetObject& recordset = Recordset();
    SetOut(pb, ToVariantBool(!recordset.ReadOnly() && !(Definition().attributes & dao::dbAutoIncrField)));
  });
}
HRESULT RecordsetFieldObject::get_CollectionIndex(SHORT* ps) {
  return Guard(kSource, [&] {
    Recordset();
    SetOut(ps, static_cast<SHORT>(position_));
  });
}
}  // namespace engine
