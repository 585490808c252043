/*
 * Keeps an index definition whose field list lives not in def_ but in a FieldDefsCollection of
 * FieldDefObjects, and rebuilds a whole IndexDef on demand through Def(). Appends and deletes on
 * that collection come back through AppendField and DeleteField. After MarkInFile the flag, field
 * and append setters throw errPropertyAfterAppend, and db_ and table_ let Properties and
 * DistinctCount read the stored index; the name is fixed earlier, once the index joins a
 * collection.
 */
#include "engine/com/IndexObject.h"

#include "engine/com/Arguments.h"
#include "engine/com/ComErrors.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {
// Caps both appended and parsed field lists: the eleventh field raises errTooManyIndexFields.
constexpr std::size_t kMaxIndexFields = 10;

// Carries only the name and the dbDescending bit; Join(nullptr) marks the field as in a collection
// without tying it to a table.
Ref<FieldDefObject> IndexField(const IndexFieldDef& field) {
  FieldDef def;
  def.name = field.name;
  def.attributes = field.descending ? dao::dbDescending : 0;
  auto object = Make<FieldDefObject>(std::move(def));
  object->Join(nullptr);
  return object;
}
}  // namespace

// The stored fields become objects and def_.fields is emptied, so the collection is their only
// home until Def() puts them back.
IndexObject::IndexObject(IndexDef def, bool inFile) : def_(std::move(def)), inFile_(inFile) {
  std::vector<Ref<FieldDefObject>> fields;
  for (const auto& field : def_.fields) fields.push_back(IndexField(field));
  def_.fields.clear();
  fields_ = Make<FieldDefsCollection>(
      "DAO.Fields", std::move(fields), [this](IDispatch* object) { AppendField(object); },
      [this](const std::string& name) { DeleteField(name); });
  fields_->OwnedBy(collections_);
}

// For example, a collection field whose Attributes include dbDescending comes back as {name,
// true}; order follows the collection.
IndexDef IndexObject::Def() const {
  IndexDef def = def_;
  for (const auto& field : fields_->Items())
    def.fields.push_back({field->Def().name, (field->Def().attributes & dao::dbDescending) != 0});
  return def;
}

void IndexObject::AppendField(IDispatch* object) {
  // The stored-index check runs before FieldToAppend looks at the object; the cap is checked after
  // it.
  if (inFile_) Throw(dao::errPropertyAfterAppend, def_.name);
  Ref<FieldDefObject> field = FieldToAppend(*fields_, object);
  if (fields_->Items().size() >= kMaxIndexFields) Throw(dao::errTooManyIndexFields, def_.name);
  field->Join(nullptr);
  fields_->Items().push_back(std::move(field));
}

// Once the index is in the file, deleting a field fails with errNotSupported rather than
// errPropertyAfterAppend.
void IndexObject::DeleteField(const std::string& name) {
  if (inFile_) Throw(dao::errNotSupported, "the index is in the file");
  DeleteFieldNamed(*fields_, name);
}

// One body for the four boolean setters, chosen by a pointer to member; any nonzero VARIANT_BOOL
// counts as true.
HRESULT IndexObject::SetFlag(bool IndexDef::*flag, VARIANT_BOOL b) {
  return Member(*this, [&] {
    if (inFile_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.*flag = b != VARIANT_FALSE;
  });
}

void IndexObject::MarkInFile(DatabaseObject* db, const std::string& table) {
  inFile_ = true;
  db_ = Ref<DatabaseObject>::Retain(db);
  table_ = table;
}

HRESULT IndexObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    PropertyHome home;
    // Only a stored index gets a property home keyed by 'I', its table and its name; a new one
    // builds its list with an empty home.
    if (db_) home = {db_.get(), {'I', table_, def_.name}};
    return PropertyList()
        .Text("Name", def_.name, TextSetter(this, &IndexObject::put_Name))
        .Bool("Primary", def_.primary, BoolSetter(this, &IndexObject::put_Primary))
        .Bool("Unique", def_.unique || def_.primary, BoolSetter(this, &IndexObject::put_Unique))
        .Bool("IgnoreNulls", def_.ignoreNulls, BoolSetter(this, &IndexObject::put_IgnoreNulls))
        .Bool("Required", def_.required || def_.primary, BoolSetter(this, &IndexObject::put_Required))
        .Bool("Clustered", false, BoolSetter(this, &IndexObject::put_Clustered))
        .Bool("Foreign", false)
        .Text("Fields", FormatIndexFields(Def().fields), VariantSetter(this, &IndexObject::put_Fields))
        .Long("DistinctCount", db_ ? static_cast<long>(db_->File().DistinctCount(table_, Def())) : 0L)
        .Build(home);
  });
}
HRESULT IndexObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(def_.name); }); }
HRESULT IndexObject::put_Name(BSTR bstr) {
  return Member(*this, [&] {
    // Checks inCollection_, not inFile_, so the name is fixed as soon as the index joins a
    // collection.
    if (inCollection_) Throw(dao::errPropertyAfterAppend, def_.name);
    def_.name = Text(bstr);
  });
}
HRESULT IndexObject::get_Foreign(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }
// Unique and Required read true whenever primary is set, while their own flags keep what was set.
HRESULT IndexObject::get_Unique(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(def_.unique || def_.primary); }); }
HRESULT IndexObject::put_Unique(VARIANT_BOOL b) { return SetFlag(&IndexDef::unique, b); }
HRESULT IndexObject::get_Clustered(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }
// Clustered always reads false; its setter stores nothing and only refuses once the index is in
// the file.
HRESULT IndexObject::put_Clustered(VARIANT_BOOL) {
  return Member(*this, [&] {
    if (inFile_) Throw(dao::errPropertyAfterAppend, def_.name);
  });
}
HRESULT IndexObject::get_Required(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(def_.required || def_.primary); }); }
HRESULT IndexObject::put_Required(VARIANT_BOOL b) { return SetFlag(&IndexDef::required, b); }
HRESULT IndexObject::get_IgnoreNulls(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(def_.ignoreNulls); }); }
HRESULT IndexObject::put_IgnoreNulls(VARIANT_BOOL b) { return SetFlag(&IndexDef::ignoreNulls, b); }
HRESULT IndexObject::get_Primary(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(def_.primary); }); }
HRESULT IndexObject::put_Primary(VARIANT_BOOL b) { return SetFlag(&IndexDef::primary, b); }
// A new index reports 0, since it has no file to count in.
HRESULT IndexObject::get_DistinctCount(LONG* out) {
  return Get(*this, out, [&] { return db_ ? static_cast<LONG>(db_->File().DistinctCount(table_, Def())) : LONG{0}; });
}
HRESULT IndexObject::get_Fields(VARIANT* pv) {
  return Get(*this, pv, [&](auto*) {
    pv->vt = VT_DISPATCH;
    pv->pdispVal = fields_->NewReference();
  });
}
// The whole text is parsed and checked against the cap before any old field is touched, so a
// failure leaves the old fields; each old one is told to Leave first.
HRESULT IndexObject::put_Fields(VARIANT v) {
  return Member(*this, [&] {
    if (inFile_) Throw(dao::errPropertyAfterAppend, def_.name);
    const auto text = OptionalText(v);
    if (!text) Throw(dao::errInvalidArgument, "Fields");
    const auto parsed = ParseIndexFields(*text);
    if (parsed.size() > kMaxIndexFields) Throw(dao::errTooManyIndexFields, def_.name);
    for (auto& field : fields_->Items()) field->Leave();
    fields_->Items().clear();
    for (const auto& field : parsed) fields_->Items().push_back(IndexField(field));
  });
}
// Type and size are ignored and an absent name gives an empty one; the field stays out of any
// collection until AppendField joins it.
HRESULT IndexObject::CreateField(VARIANT Name, VARIANT, VARIANT, dao::Field** ppfld) {
  return Get(*this, ppfld, [&](auto*) {
    FieldDef def;
    def.name = OptionalText(Name).value_or("");
    *ppfld = Make<FieldDefObject>(std::move(def)).Detach();
  });
}
HRESULT IndexObject::CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) {
  return Get(*this, pprp, [&] { return NewUserProperty(Name, Type, Value, DDL); });
}

}  // namespace engine
