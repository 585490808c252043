/*
 * Holds one field definition in def_ and serves it through DAO's Field members. Until MarkInFile
 * ties the object to a database, setters only change def_. After that, Save writes each change
 * back: through the owning TableDefObject when there is one, otherwise into the catalog by table
 * and field name. Type and Size are fixed once the field is in a file, and Name once it is in a
 * collection. ForeignName is kept here only for a relation's field; other fields use
 * FieldObject's.
 */
#include "engine/com/FieldDefObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/TableDefObject.h"
#include "engine/session/Validation.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
// The database is retained, so this object keeps it alive. From here on CheckDefinable refuses and
// Save writes.
void FieldDefObject::MarkInFile(DatabaseObject* db, const std::string& table) {
  db_ = Ref<DatabaseObject>::Retain(db);
  tableName_ = table;
}

void FieldDefObject::CheckDefinable() const {
  if (db_) Throw(dao::errPropertyAfterAppend, def_.name);
}

// With no database there is nothing to write. When a table object owns this field, that object
// saves it; otherwise the field is updated in the catalog inside a schema change.
void FieldDefObject::Save() {
  if (!db_) return;
  if (TableDefObject* table = Table()) {
    table->SaveField(def_);
    return;
  }
  db_->ChangeSchema([&](Catalog& catalog) { catalog.UpdateField(tableName_, def_); });
}

HRESULT FieldDefObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    PropertyHome home;
    // A field not yet in a file gets an empty home. Once in a file, its properties are placed by
    // table and field name.
    if (db_) home = {db_.get(), {'F', tableName_, def_.name}};
    return PropertyList()
        .Text("Name", def_.name, TextSetter(this, &FieldDefObject::put_Name))
        .Short("Type", def_.type, NumberSetter(this, &FieldDefObject::put_Type))
        .Long("Size", EffectiveSize(def_), NumberSetter(this, &FieldDefObject::put_Size))
        .Long("Attributes", EffectiveAttributes(def_), NumberSetter(this, &FieldDefObject::put_Attributes))
        .Long("CollatingOrder", 1033)
        .Text("SourceField", def_.name)
        .Text("SourceTable", Table() ? Table()->ItemName() : std::string())
        .Bool("Required", def_.required, BoolSetter(this, &FieldDefObject::put_Required))
        .Bool("AllowZeroLength", def_.allowZeroLength, BoolSetter(this, &FieldDefObject::put_AllowZeroLength))
        .Text("DefaultValue", def_.defaultValue, VariantSetter(this, &FieldDefObject::put_DefaultValue))
        .Short("OrdinalPosition", def_.ordinalPosition, NumberSetter(this, &FieldDefObject::put_OrdinalPosition))
        .Text("ValidationRule", def_.validationRule, TextSetter(this, &FieldDefObject::put_ValidationRule))
        .Text("ValidationText", def_.validationText, TextSetter(this, &FieldDefObject::put_ValidationText))
        .Bool("ValidateOnSet", def_.validateOnSet, BoolSetter(this, &FieldDefObject::put_ValidateOnSet))
        .Bool("DataUpdatable", false)
        .Build(home);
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
    // Name is checked against inCollection_, not db_, so it is fixed as soon as the field is in a
    // collection.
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
  // A definition holds no data, so reading or writing Value always fails with errInvalidOperation.
  return Get(*this, pvar, [&](VARIANT*) { Throw(dao::errInvalidOperation, "a field of a definition has no value"); });
}
HRESULT FieldDefObject::put_Value(VARIANT) {
  return Member(*this, [&] { Throw(dao::errInvalidOperation, "a field of a definition has no value"); });
}
HRESULT FieldDefObject::put_Attributes(LONG Attr) {
  return Member(*this, [&] {
    // After MarkInFile only the auto-increment bit is fixed. The XOR keeps the bits that change,
    // so clearing a set dbAutoIncrField throws, while a change to any other bit is stored and
    // saved.
    if (db_ && ((Attr ^ def_.attributes) & dao::dbAutoIncrField))
      Throw(dao::errPropertyAfterAppend, def_.name);
    def_.attributes = Attr;
    Save();
  });
}
HRESULT FieldDefObject::put_OrdinalPosition(SHORT Pos) {
  return Member(*this, [&] {
    // Negatives are refused. The position is also what get_CollectionIndex reports.
    if (Pos < 0) Throw(dao::errInvalidArgument, "OrdinalPosition");
    def_.ordinalPosition = Pos;
    Save();
  });
}
HRESULT FieldDefObject::put_DefaultValue(VARIANT var) {
  return Member(*this, [&] {
    // No text fails with errInvalidArgument. Text whose string size is over 255 fails with
    // errInvalidPropertyValue.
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
HRESULT FieldDefObject::put_ValidationText(BSTR bstr) {
  return Member(*this, [&] {
    std::string text = Text(bstr);
    if (text.size() > 255) Throw(dao::errInvalidPropertyValue, "ValidationText");
    def_.validationText = std::move(text);
    Save();
  });
}
HRESULT FieldDefObject::put_ValidateOnSet(VARIANT_BOOL b) {
  return Member(*this, [&] {
    def_.validateOnSet = b != VARIANT_FALSE;
    Save();
  });
}
HRESULT FieldDefObject::put_ValidationRule(BSTR bstr) {
  return Member(*this, [&] {
    std::string rule = Text(bstr);
    // The length is checked first, then CheckFieldRule. The rule is stored only if both pass, so a
    // rejected rule leaves the old one in place and nothing is saved.
    if (rule.size() > 2048) Throw(dao::errInvalidPropertyValue, "ValidationRule");
    CheckFieldRule(def_, rule);
    def_.validationRule = std::move(rule);
    Save();
  });
}
HRESULT FieldDefObject::CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) {
  return Get(*this, pprp, [&] { return NewUserProperty(Name, Type, Value, DDL); });
}
HRESULT FieldDefObject::get_DataUpdatable(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }
HRESULT FieldDefObject::get_CollectionIndex(SHORT* ps) { return Get(*this, ps, [&] { return def_.ordinalPosition; }); }
HRESULT FieldDefObject::get_ForeignName(BSTR* pbstr) {
  // Fields that are not part of a relation fall back to FieldObject's ForeignName.
  if (!relationField_) return FieldObject::get_ForeignName(pbstr);
  return Get(*this, pbstr, [&] { return NewBstr(def_.foreignName); });
}
HRESULT FieldDefObject::put_ForeignName(BSTR bstr) {
  if (!relationField_) return FieldObject::put_ForeignName(bstr);
  return Member(*this, [&] {
    // Once fixed_ is set the name cannot change, whether or not the field is in a file.
    if (fixed_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.foreignName = Text(bstr);
  });
}

}  // namespace engine
