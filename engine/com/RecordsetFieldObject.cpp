/*
 * Serves the Field objects of a recordset's Fields collection. Each object keeps only its position
 * in the recordset's schema and reaches the recordset through its registration, so every member
 * first resolves the recordset and fails once it is gone or closed. Definitions come from the
 * recordset's current schema at that position, while values and chunks are handed to the recordset
 * together with the position. The properties fixed by the schema refuse to be set.
 */
#include "engine/com/RecordsetFieldObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/RecordsetObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
// A null parent means the recordset was released; a closed one throws from CheckOpen. Every member
// that calls this therefore gets the open check.
RecordsetObject& RecordsetFieldObject::Recordset() const {
  RecordsetObject* recordset = recordset_.GetParent();
  if (!recordset) Throw(dao::errObjectInvalid, "the recordset is gone");
  recordset->CheckOpen();
  return *recordset;
}

const FieldDef& RecordsetFieldObject::Definition() const {
  // The position is not range-checked here. When a requery changes the fields, TakeRowsOf ends the
  // old Field objects and MakeFields makes new ones.
  return Recordset().Schema().fields[static_cast<std::size_t>(position_)];
}


// Updatable only when the recordset is writable, the field maps to a base-table column
// (BaseFieldOf is not negative, so it is not a computed column), and the field lacks
// dbAutoIncrField.
bool RecordsetFieldObject::Updatable() const {
  RecordsetObject& recordset = Recordset();
  return !recordset.ReadOnly() && recordset.BaseFieldOf(position_) >= 0 &&
         !(Definition().attributes & dao::dbAutoIncrField);
}

HRESULT RecordsetFieldObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    RecordsetObject& recordset = Recordset();
    const FieldDef& def = Definition();
    LONG attributes = 0;
    // Read through get_Attributes so that the list matches the Attributes property, including a
    // cleared dbUpdatableField; the HRESULT is not checked.
    get_Attributes(&attributes);
    // The table's field's user-defined properties show here, inherited.
    PropertyHome from;
    // User-defined properties are inherited only for a field backed by a column of a named base
    // table. Their home is keyed by 'F', the table's name and the base column's name; otherwise
    // from stays default and nothing is inherited.
    if (const int base = recordset.BaseFieldOf(position_); base >= 0 && !recordset.BaseTable().name.empty())
      from = {recordset.Database(), {'F', recordset.BaseTable().name,
                                     recordset.BaseTable().fields[static_cast<std::size_t>(base)].name}};
    // ValidateOnSet is the only entry given a setter, and that setter writes through
    // put_ValidateOnSet.
    return PropertyList()
        .Text("Name", def.name)
        .Short("Type", def.type)
        .Long("Size", EffectiveSize(def))
        .Long("Attributes", attributes)
        .Text("SourceTable", recordset.Schema().name)
        .Text("SourceField", def.name)
        .Bool("Required", def.required)
        .Bool("AllowZeroLength", def.allowZeroLength)
        .Text("DefaultValue", def.defaultValue)
        .Short("OrdinalPosition", def.ordinalPosition)
        .Text("ValidationRule", def.validationRule)
        .Text("ValidationText", def.validationText)
        .Bool("ValidateOnSet", recordset.ValidateOnSet(position_), BoolSetter(this, &RecordsetFieldObject::put_ValidateOnSet))
        .Bool("DataUpdatable", Updatable())
        .Inherited(from)
        .Build();
  });
}
HRESULT RecordsetFieldObject::get_Attributes(LONG* pl) {
  return Get(*this, pl, [&] {
    const LONG attributes = EffectiveAttributes(Definition());
    // For example, a field of a read-only recordset, or an AutoNumber field, reports its
    // attributes with dbUpdatableField cleared.
    return Updatable() ? attributes : (attributes & ~dao::dbUpdatableField);
  });
}
HRESULT RecordsetFieldObject::get_ValidateOnSet(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(Recordset().ValidateOnSet(position_)); });
}
HRESULT RecordsetFieldObject::put_ValidateOnSet(VARIANT_BOOL b) {
  // The flag is kept per base column in the recordset, so setting it on a computed column throws
  // kErrFieldNotUpdatable there.
  return Member(*this, [&] { Recordset().SetValidateOnSet(position_, b != VARIANT_FALSE); });
}
HRESULT RecordsetFieldObject::get_OriginalValue(VARIANT* pvar) {
  return Answer(kSource, pvar, [&] { Recordset().OriginalValue(position_, pvar); });
}
HRESULT RecordsetFieldObject::get_VisibleValue(VARIANT* pvar) {
  return Answer(kSource, pvar, [&] { Recordset().VisibleValue(position_, pvar); });
}
// Type, Name, Size, Attributes, OrdinalPosition, DefaultValue, Required and AllowZeroLength cannot
// be set on a recordset's field: each throws errPropertyAfterAppend, naming the field.
HRESULT RecordsetFieldObject::put_Type(SHORT) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Name(BSTR) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Size(LONG) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_SourceTable(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(Recordset().Schema().name); }); }
// Value is per row: Recordset() is its open check, made once.
HRESULT RecordsetFieldObject::get_Value(VARIANT* pvar) {
  return Answer(kSource, pvar, [&] { Recordset().GetValue(position_, pvar); });
}
HRESULT RecordsetFieldObject::put_Value(VARIANT Val) {
  return Guard(kSource, [&] { Recordset().PutValue(position_, Val); });
}
HRESULT RecordsetFieldObject::AppendChunk(VARIANT Val) {
  return Guard(kSource, [&] { Recordset().AppendChunk(position_, Val); });
}
HRESULT RecordsetFieldObject::GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) {
  return Answer(kSource, pvar, [&] { Recordset().GetChunk(position_, Offset, Bytes, pvar); });
}
HRESULT RecordsetFieldObject::FieldSize(LONG* pl) {
  // The recordset's size is narrowed to LONG.
  return Answer(kSource, pl, [&] { *pl = static_cast<LONG>(Recordset().FieldSize(position_)); });
}
HRESULT RecordsetFieldObject::put_Attributes(LONG) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_OrdinalPosition(SHORT) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_DefaultValue(VARIANT) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_Required(VARIANT_BOOL) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::put_AllowZeroLength(VARIANT_BOOL) {
  return Member(*this, [&] { Throw(dao::errPropertyAfterAppend, name_); });
}
HRESULT RecordsetFieldObject::get_DataUpdatable(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(Updatable()); });
}
// CollectionIndex is the position in the schema, narrowed to SHORT.
HRESULT RecordsetFieldObject::get_CollectionIndex(SHORT* ps) { return Get(*this, ps, [&] { return static_cast<SHORT>(position_); }); }
}  // namespace engine
