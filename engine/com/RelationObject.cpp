/*
 * Keeps a relation's definition in def_, but moves its field list into a FieldDefsCollection whose
 * Append and Delete call back into AppendField and DeleteField. Def() rebuilds the whole
 * definition by reading that collection back. A non-null database_ marks the relation as stored in
 * the file. From then on put_Name, put_Table, put_ForeignTable, put_Attributes, Fields.Append and
 * Fields.Delete all throw. Each property goes through Get or Member, which turn a thrown error
 * into the HRESULT.
 */
#include "engine/com/RelationObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"

namespace engine {
namespace {

// Gives a field object holding the field's name and the matching field of the other table, set up
// to serve a relation. CreateField uses it with an empty foreign name.
Ref<FieldDefObject> RelationField(std::string name, std::string foreignName) {
  FieldDef def;
  def.name = std::move(name);
  def.foreignName = std::move(foreignName);
  auto field = Make<FieldDefObject>(std::move(def));
  field->ServeRelation();
  return field;
}

}  // namespace

// Each stored field becomes an object joined to no table. When the relation comes from a file
// (database given), Fix is called on it at once, as MarkInFile does later for a new relation.
RelationObject::RelationObject(RelationDef def, DatabaseObject* database)
    : def_(std::move(def)), database_(database ? Ref<DatabaseObject>::Retain(database) : Ref<DatabaseObject>()) {
  std::vector<Ref<FieldDefObject>> fields;
  for (const RelationFieldDef& field : def_.fields) {
    fields.push_back(RelationField(field.name, field.foreignName));
    fields.back()->Join(nullptr);
    if (database_) fields.back()->Fix();
  }
  // From here fields_ alone holds the fields; Def() appends them to a copy of def_, so leaving
  // them here would list each one twice.
  def_.fields.clear();
  fields_ = Make<FieldDefsCollection>(
      "DAO.Fields", std::move(fields), [this](IDispatch* object) { AppendField(object); },
      [this](const std::string& name) { DeleteField(name); });
  fields_->OwnedBy(collections_);
}

// For example, with fields_ holding (ID, CustID) and (Region, Region), the copy's empty field list
// becomes those two pairs, in the collection's order.
RelationDef RelationObject::Def() const {
  RelationDef def = def_;
  for (const auto& field : fields_->Items()) def.fields.push_back({field->Def().name, field->Def().foreignName});
  return def;
}

// After this InFile() is true, and every setter and Fields.Append or Delete refuses with 3268 or
// not-supported.
void RelationObject::MarkInFile(DatabaseObject* database) {
  database_ = Ref<DatabaseObject>::Retain(database);
  for (const auto& field : fields_->Items()) field->Fix();
}

// A field appended by hand is set up exactly like one made by the constructor before it joins the
// collection's items.
void RelationObject::AppendField(IDispatch* object) {
  if (database_) Throw(dao::errPropertyAfterAppend, def_.name);
  Ref<FieldDefObject> field = FieldToAppend(*fields_, object);
  field->ServeRelation();
  field->Join(nullptr);
  fields_->Items().push_back(std::move(field));
}

void RelationObject::DeleteField(const std::string& name) {
  if (database_) Throw(dao::errNotSupported, "the relation is in the file");
  DeleteFieldNamed(*fields_, name);
}

// The pointer to member lets the three string setters share one check; put_Table, for instance,
// passes &RelationDef::table.
HRESULT RelationObject::Set(std::string RelationDef::*member, BSTR value) {
  return Member(*this, [&] {
    if (database_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.*member = Text(value);
  });
}

// Before the relation is in the file, an empty PropertyHome is built, so only the four built-in
// properties are listed.
HRESULT RelationObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    return PropertyList()
        .Text("Name", def_.name)
        .Text("Table", def_.table)
        .Text("ForeignTable", def_.foreignTable)
        .Long("Attributes", def_.attributes)
        // User-defined ones once it is in the file.
        .Build(database_ ? PropertyHome{database_.get(), {'R', def_.name, {}}} : PropertyHome{});
  });
}
HRESULT RelationObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(def_.name); }); }
HRESULT RelationObject::put_Name(BSTR bstr) { return Set(&RelationDef::name, bstr); }
HRESULT RelationObject::get_Table(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(def_.table); }); }
HRESULT RelationObject::put_Table(BSTR bstr) { return Set(&RelationDef::table, bstr); }
HRESULT RelationObject::get_ForeignTable(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(def_.foreignTable); });
}
HRESULT RelationObject::put_ForeignTable(BSTR bstr) { return Set(&RelationDef::foreignTable, bstr); }
HRESULT RelationObject::get_Attributes(LONG* pl) { return Get(*this, pl, [&] { return static_cast<LONG>(def_.attributes); }); }
HRESULT RelationObject::put_Attributes(LONG l) {
  return Member(*this, [&] {
    if (database_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.attributes = l;
  });
}
HRESULT RelationObject::get_Fields(dao::Fields** ppflds) { return Get(*this, ppflds, [&] { return fields_->NewReference(); }); }
// A missing Name gives an empty name. The new field is not appended; Detach hands its single
// reference to the out-pointer.
HRESULT RelationObject::CreateField(VARIANT Name, VARIANT, VARIANT, dao::Field** ppfld) {
  // DAO ignores a relation field's type and size.
  return Get(*this, ppfld, [&](auto*) { *ppfld = RelationField(OptionalText(Name).value_or(""), "").Detach(); });
}

}  // namespace engine
