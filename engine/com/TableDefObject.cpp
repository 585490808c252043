/*
 * Wraps one table definition for DAO: the constructor turns a TableSchema into field and index
 * objects, and Schema() rebuilds a TableSchema from the current members and collection items. The
 * Fields and Indexes collections are given lambdas that call back into AppendField, DeleteField,
 * AppendIndex and DeleteIndex, so appends and deletes made through the collections run the checks
 * here. While db_ is null the object is a new definition and changes stay in memory; once
 * MarkInFile sets db_, each structural change first goes through Database().ChangeSchema on the
 * catalogue, and only then are members or collections updated and ReadDates refreshes the dates
 * the file keeps.
 */
#include "engine/com/TableDefObject.h"

#include "engine/com/LinkedTables.h"

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"
#include "engine/com/RecordsetObject.h"
#include "engine/session/Validation.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

// Checks run in order and the first failure throws; a Text size from 0 to 255 passes, so a size of
// 300 throws errInvalidArgument, and the counter attribute on any type other than Long throws
// errInvalidFieldType.
void ValidateField(const FieldDef& field) {
  if (field.name.empty()) Throw(dao::errInvalidArgument, "a field needs a name");
  CheckName(field.name);
  if (!IsValidFieldType(field.type)) Throw(dao::errInvalidFieldType, field.name);
  if (field.type == dao::dbText && (field.size < 0 || field.size > 255))
    Throw(dao::errInvalidArgument, "text size of " + field.name);
  if ((field.attributes & dao::dbAutoIncrField) && field.type != dao::dbLong)
    Throw(dao::errInvalidFieldType, "a counter is a Long: " + field.name);
}

// Each schema field and index is wrapped and, when db is given, marked as belonging to this
// table's name in that file; the collections are built last, from the finished vectors, with
// lambdas that capture this.
TableDefObject::TableDefObject(const TableSchema& schema, DatabaseObject* db)
    : name_(schema.name),
      attributes_(schema.attributes),
      connect_(std::string(schema.connect)),
      sourceTable_(schema.sourceTable),
      validationRule_(schema.validationRule),
      validationText_(schema.validationText),
      dateCreated_(schema.dateCreated),
      lastUpdated_(schema.lastUpdated),
      db_(Ref<DatabaseObject>::Retain(db)) {
  std::vector<Ref<FieldDefObject>> fields;
  for (const auto& field : schema.fields) {
    auto object = Make<FieldDefObject>(field);
    object->Join(&fieldLinks_);
    if (db) object->MarkInFile(db, schema.name);
    fields.push_back(std::move(object));
  }
  std::vector<Ref<IndexObject>> indexes;
  for (const auto& index : schema.indexes) {
    // This constructor passes true for the index's second argument, where CreateIndex passes false
    // for an index built from scratch.
    auto object = Make<IndexObject>(index, true);
    if (db) object->MarkInFile(db, schema.name);
    object->Join();
    indexes.push_back(std::move(object));
  }
  fields_ = Make<FieldDefsCollection>(
      "DAO.Fields", std::move(fields), [this](IDispatch* object) { AppendField(object); },
      [this](const std::string& name) { DeleteField(name); });
  indexes_ = Make<IndexesCollection>(
      "DAO.Indexes", std::move(indexes), [this](IDispatch* object) { AppendIndex(object); },
      [this](const std::string& name) { DeleteIndex(name); });
  // Both collections are registered with collections_, which the header declares before them.
  fields_->OwnedBy(collections_);
  indexes_->OwnedBy(collections_);
}

// Fields and indexes are copied in collection order. The connect text is exported through
// KeptConnect, as get_Connect reads it, and the link-kind bits derived from that text are ORed
// into the exported attributes only, leaving attributes_ unchanged.
TableSchema TableDefObject::Schema() const {
  TableSchema schema;
  schema.name = name_;
  schema.attributes = attributes_;
  if (!connect_.Empty()) {
    schema.connect = KeptConnect(connect_, attributes_);
    schema.attributes |= LinkKindOf(connect_.View());
  }
  schema.sourceTable = sourceTable_;
  schema.validationRule = validationRule_;
  schema.validationText = validationText_;
  schema.dateCreated = dateCreated_;
  schema.lastUpdated = lastUpdated_;
  for (const auto& field : fields_->Items()) schema.fields.push_back(field->Def());
  for (const auto& index : indexes_->Items()) schema.indexes.push_back(index->Def());
  return schema;
}

// Attributes are always replaced, but fields are added only when the collection is still empty, so
// a second call does not list the source's columns twice.
void TableDefObject::ShowFields(const TableSchema& schema) {
  attributes_ = schema.attributes;
  if (!fields_->Items().empty()) return;
  for (const auto& field : schema.fields) {
    auto object = Make<FieldDefObject>(field);
    object->Join(&fieldLinks_);
    if (db_) object->MarkInFile(db_.get(), name_);
    fields_->Items().push_back(std::move(object));
  }
}

// Every index and field is marked under the table's current name before the file's dates are read
// back.
void TableDefObject::MarkInFile(DatabaseObject* db) {
  db_ = Ref<DatabaseObject>::Retain(db);
  for (auto& index : indexes_->Items()) index->MarkInFile(db, name_);
  for (auto& field : fields_->Items()) field->MarkInFile(db, name_);
  ReadDates();
}

void TableDefObject::ReadDates() {
  // When the file has no table of this name, both dates keep their previous values.
  if (const TableSchema* schema = db_->File().Table(name_)) {
    dateCreated_ = schema->dateCreated;
    lastUpdated_ = schema->lastUpdated;
  }
}

// The catalogue is updated from a changed copy of Schema() before the members are assigned, so if
// UpdateTableRule throws, the object keeps its old rule and text.
void TableDefObject::SaveRule(const std::string& rule, const std::string& text) {
  if (InFile()) {
    TableSchema changed = Schema();
    changed.validationRule = rule;
    changed.validationText = text;
    Database().ChangeSchema([&](Catalog& catalog) { catalog.UpdateTableRule(changed); });
  }
  validationRule_ = rule;
  validationText_ = text;
  if (InFile()) ReadDates();
}

// Every path that changes the file goes through here, so a definition not yet appended fails with
// errInvalidOperation instead of reaching a null db_.
DatabaseObject& TableDefObject::Database() const {
  if (!db_) Throw(dao::errInvalidOperation, "the table is not in a database yet");
  return *db_;
}

void TableDefObject::SaveField(const FieldDef& field) {
  Database().ChangeSchema([&](Catalog& catalog) { catalog.UpdateField(name_, field); });
  ReadDates();
}

// Checks run before any change: a foreign object, a field already in a collection, an invalid
// definition, then a duplicate name. In the file, a counter is refused, the grown schema must pass
// CheckRowsAddressable, and the catalogue must accept AddField. Only after all of these does the
// field join and get pushed, so a failure leaves the collection unchanged.
void TableDefObject::AppendField(IDispatch* object) {
  auto field = Unwrap<FieldDefObject>(object);
  if (!field) Throw(dao::errInvalidArgument, "not a field of this engine");
  if (field->InCollection()) Throw(dao::errFieldInCollection, field->ItemName());
  ValidateField(field->Def());
  for (const auto& existing : fields_->Items())
    if (SameName(existing->ItemName(), field->ItemName())) Throw(dao::errFieldDefinedTwice, field->ItemName());
  // The position is the count before the push: with three fields the new one gets position 3, the
  // next zero-based slot.
  field->TakePosition(static_cast<std::int16_t>(fields_->Items().size()));
  if (InFile()) {
    if (field->Def().attributes & dao::dbAutoIncrField)
      Throw(dao::errNotSupported, "a counter can only be defined with its table");
    TableSchema grown = Schema();
    grown.fields.push_back(field->Def());
    CheckRowsAddressable(grown);
    // The same count is the catalogue position, placing the new column after every existing one.
    const int position = static_cast<int>(fields_->Items().size());
    Database().ChangeSchema([&](Catalog& catalog) { catalog.AddField(name_, field->Def(), position); });
    ReadDates();
  }
  field->Join(&fieldLinks_);
  if (InFile()) field->MarkInFile(db_.get(), name_);
  fields_->Items().push_back(std::move(field));
}

// A matching name in a table that is in the file throws errNotSupported, so only fields of a new
// definition can be removed; a name that matches nothing throws errItemNotFound.
void TableDefObject::DeleteField(const std::string& name) {
  auto& items = fields_->Items();
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (!SameName((*it)->ItemName(), name)) continue;
    if (InFile()) Throw(dao::errNotSupported, "a field of a table in the file stays");
    (*it)->Leave();
    items.erase(it);
    return;
  }
  Throw(dao::errItemNotFound, name);
}

// An index needs a name and at least one field. Its name must not match an existing index, and a
// second primary index throws errPrimaryKeyExists. The field-name checks against the table run
// only when it is in the file, so a new definition can list fields it does not have yet.
void TableDefObject::AppendIndex(IDispatch* object) {
  auto index = Unwrap<IndexObject>(object);
  if (!index) Throw(dao::errInvalidArgument, "not an index of this engine");
  if (index->InCollection()) Throw(dao::errNameInCollection, index->ItemName());
  const IndexDef def = index->Def();
  if (def.name.empty()) Throw(dao::errInvalidArgument, "an index needs a name");
  CheckName(def.name);
  if (def.fields.empty()) Throw(dao::errNoFieldDefined, def.name);
  for (const auto& existing : indexes_->Items()) {
    if (SameName(existing->ItemName(), def.name)) Throw(dao::errNameInCollection, def.name);
    if (def.primary && existing->Def().primary) Throw(dao::errPrimaryKeyExists, def.name);
  }
  // Each field is compared with every earlier one: fields A, B, A fail at i=2, j=0 with
  // errInvalidIndex.
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(def.fields[i].name, def.fields[j].name)) Throw(dao::errInvalidIndex, def.fields[i].name);
  if (InFile()) {
    const TableSchema schema = Schema();
    for (const auto& field : def.fields)
      if (schema.FieldIndex(field.name) < 0) Throw(dao::errFieldNotFound, field.name);
    Database().ChangeSchema([&](Catalog& catalog) { catalog.AddIndex(name_, def); });
    index->MarkInFile(&Database(), name_);
    ReadDates();
  }
  index->Join();
  indexes_->Items().push_back(std::move(index));
}

// In the file, the catalogue drops the index first, so if DropIndex throws the index stays in the
// collection; the stored item name is passed rather than the name as given.
void TableDefObject::DeleteIndex(const std::string& name) {
  auto& items = indexes_->Items();
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (!SameName((*it)->ItemName(), name)) continue;
    if (InFile()) {
      Database().ChangeSchema([&](Catalog& catalog) { catalog.DropIndex(name_, (*it)->ItemName()); });
      ReadDates();
    }
    (*it)->Leave();
    items.erase(it);
    return;
  }
  Throw(dao::errItemNotFound, name);
}

// Only a table with a database gets a property home keyed by 'T' and its name. Updatable reads
// true for a new definition, and RecordCount is taken when the list is built.
HRESULT TableDefObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] {
    PropertyHome home;
    if (db_) home = {db_.get(), {'T', name_, {}}};
    return PropertyList()
        .Text("Name", name_, TextSetter(this, &TableDefObject::put_Name))
        .Long("Attributes", attributes_, NumberSetter(this, &TableDefObject::put_Attributes))
        .Date("DateCreated", dateCreated_)
        .Date("LastUpdated", lastUpdated_)
        .Text("Connect", KeptConnect(connect_, attributes_), TextSetter(this, &TableDefObject::put_Connect))
        .Text("SourceTableName", sourceTable_, TextSetter(this, &TableDefObject::put_SourceTableName))
        .Bool("Updatable", !db_ || !db_->ReadOnly())
        .Text("ValidationRule", validationRule_, TextSetter(this, &TableDefObject::put_ValidationRule))
        .Text("ValidationText", validationText_, TextSetter(this, &TableDefObject::put_ValidationText))
        .Long("RecordCount", RecordCount())
        .Build(home);
  });
}
HRESULT TableDefObject::get_Attributes(LONG* pl) { return Get(*this, pl, [&] { return attributes_; }); }
// Accepted only before the table is appended; any bit outside the hidden flag and the link
// attributes throws errNotSupported.
HRESULT TableDefObject::put_Attributes(LONG Attributes) {
  return Member(*this, [&] {
    if (InFile()) Throw(dao::errPropertyAfterAppend, name_);
    if (Attributes & ~(dao::dbHiddenObject | kLinkAttributes)) Throw(dao::errNotSupported, "system tables");
    attributes_ = Attributes;
  });
}
// A password is read back only when the link keeps it (dbAttachSavePWD).
HRESULT TableDefObject::get_Connect(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(KeptConnect(connect_, attributes_)); });
}
// A link's new connect text takes effect at RefreshLink.
HRESULT TableDefObject::put_Connect(BSTR Connection) {
  // A new definition accepts any text; a table already in the file accepts it only when its
  // attributes carry a link kind.
  return Member(*this, [&] {
    if (InFile() && !(attributes_ & kLinkKinds)) Throw(dao::errInvalidOperation, "a local table has no Connect");
    connect_ = SecretText::FromUtf16(View(Connection));
  });
}
HRESULT TableDefObject::get_DateCreated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(dateCreated_, value); });
}
HRESULT TableDefObject::get_LastUpdated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(lastUpdated_, value); });
}
HRESULT TableDefObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(name_); }); }
HRESULT TableDefObject::put_Name(BSTR Name) {
  return Member(*this, [&] {
    if (InFile()) Throw(dao::errNotSupported, "renaming a table in the file");
    name_ = Text(Name);
  });
}
HRESULT TableDefObject::get_SourceTableName(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(sourceTable_); });
}
HRESULT TableDefObject::put_SourceTableName(BSTR bstr) {
  return Member(*this, [&] {
    if (InFile()) Throw(dao::errPropertyAfterAppend, name_);
    sourceTable_ = Text(bstr);
  });
}
HRESULT TableDefObject::get_Updatable(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] {
    if (db_) db_->File();
    return ToVariantBool(!db_ || !db_->ReadOnly());
  });
}
HRESULT TableDefObject::get_ValidationText(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(validationText_); }); }
// The 255 limit is checked on the size of the converted string before SaveRule keeps the current
// rule alongside the new text.
HRESULT TableDefObject::put_ValidationText(BSTR bstr) {
  return Member(*this, [&] {
    const std::string text = Text(bstr);
    if (text.size() > 255) Throw(dao::errInvalidPropertyValue, "ValidationText");
    SaveRule(validationRule_, text);
  });
}
HRESULT TableDefObject::get_ValidationRule(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(validationRule_); }); }
// The rule is limited to 2048 and is checked by CheckTableRule against the current Schema() before
// it is saved with the current text.
HRESULT TableDefObject::put_ValidationRule(BSTR bstr) {
  return Member(*this, [&] {
    const std::string rule = Text(bstr);
    if (rule.size() > 2048) Throw(dao::errInvalidPropertyValue, "ValidationRule");
    CheckTableRule(Schema(), rule);
    SaveRule(rule, validationText_);
  });
}
// A link's rows are the source's, which DAO does not count (-1).
long TableDefObject::RecordCount() const {
  // A definition without a database counts 0, and a link returns -1 before the file is read.
  if (!db_) return 0;
  if (attributes_ & kLinkKinds) return -1;
  return static_cast<long>(db_->File().RowCount(name_));
}
HRESULT TableDefObject::get_RecordCount(LONG* pl) {
  return Get(*this, pl, [&] { return static_cast<LONG>(RecordCount()); });
}
HRESULT TableDefObject::get_Fields(dao::Fields** ppflds) { return Get(*this, ppflds, [&] { return fields_->NewReference(); }); }
HRESULT TableDefObject::get_Indexes(dao::Indexes** ppidxs) { return Get(*this, ppidxs, [&] { return indexes_->NewReference(); }); }
// Needs a database: a definition not yet appended throws from Database().
HRESULT TableDefObject::OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    *pprst = Database().OpenTableRecordset(name_, Type, Options).Detach();
  });
}
// Refreshes with connect_ as it is now held, including any text set through put_Connect since the
// append.
HRESULT TableDefObject::RefreshLink() {
  return Member(*this, [&] {
    if (!InFile() || !(attributes_ & kLinkKinds)) Throw(dao::errInvalidOperation, "RefreshLink of a table that is no link");
    engine::RefreshLink(Database(), name_, connect_);
  });
}
// Builds a detached field: a missing Name leaves the name empty, which ValidateField rejects at
// append. A type above 0x7FFF is refused even when its truncated value would be valid; for
// example, 0x10004 truncates to 4 but fails the second test. Size is checked only for being
// negative.
HRESULT TableDefObject::CreateField(VARIANT Name, VARIANT Type, VARIANT Size, dao::Field** ppfld) {
  return Get(*this, ppfld, [&](auto*) {
    FieldDef def;
    def.name = OptionalText(Name).value_or("");
    if (const auto type = OptionalLong(Type)) {
      if (!IsValidFieldType(static_cast<std::int16_t>(*type)) || *type > 0x7FFF) Throw(dao::errInvalidFieldType);
      def.type = static_cast<std::int16_t>(*type);
    }
    if (const auto size = OptionalLong(Size)) {
      if (*size < 0) Throw(dao::errInvalidArgument, "Size");
      def.size = static_cast<std::int32_t>(*size);
    }
    *ppfld = Make<FieldDefObject>(std::move(def)).Detach();
  });
}
// The new index has a name and no fields, so appending it unchanged throws errNoFieldDefined.
HRESULT TableDefObject::CreateIndex(VARIANT Name, dao::Index** ppidx) {
  return Get(*this, ppidx, [&](auto*) {
    IndexDef def;
    def.name = OptionalText(Name).value_or("");
    *ppidx = Make<IndexObject>(std::move(def), false).Detach();
  });
}
HRESULT TableDefObject::CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) {
  return Get(*this, pprp, [&] { return NewUserProperty(Name, Type, Value, DDL); });
}
// ConflictTable is not offered and always reports not supported under kSource.
HRESULT TableDefObject::get_ConflictTable(BSTR* pbstr) { return NotSupported(kSource, pbstr); }

}  // namespace engine
