// A field of a table definition or of an index: a definition, no value.
//
// Type and Size can be set until the field's table is in the file (3268
// after); Attributes, Required, AllowZeroLength, DefaultValue and
// OrdinalPosition stay writable and are saved in the catalog at once. Value
// belongs to recordset fields only (3219 here).
#pragma once

#include <optional>

#include "engine/com/FieldObject.h"
#include "engine/com/Registration.h"

namespace engine {

class DatabaseObject;
class TableDefObject;

class FieldDefObject final : public FieldObject {
 public:
  explicit FieldDefObject(FieldDef def) : def_(std::move(def)) {}

  const std::string& ItemName() const { return def_.name; }
  const FieldDef& Def() const { return def_; }
  bool InCollection() const { return inCollection_; }
  // Joins a table's Fields (table's list of fields), or an index's (none).
  void Join(Children<TableDefObject, FieldDefObject>* table) {
    inCollection_ = true;
    if (table) table_.emplace(*table, this);
  }
  void Leave() {
    inCollection_ = false;
    table_.reset();
  }
  // A field of a relation: ForeignName answers, and can be set until the
  // relation is in the file (Fix).
  void ServeRelation() { relationField_ = true; }
  void Fix() { fixed_ = true; }
  // The field's table is in db's file: its changes are saved there, also
  // after the table's object is gone.
  void MarkInFile(DatabaseObject* db, const std::string& table);
  // Takes the next position in its table's Fields (kept when one was set).
  void TakePosition(std::int16_t position) {
    if (def_.ordinalPosition == 0) def_.ordinalPosition = position;
  }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT put_Type(SHORT Type) override;
  HRESULT put_Name(BSTR Name) override;
  HRESULT put_Size(LONG Size) override;
  HRESULT get_SourceTable(BSTR* pbstr) override;
  HRESULT get_Value(VARIANT* pvar) override;
  HRESULT put_Value(VARIANT Val) override;
  HRESULT put_Attributes(LONG Attr) override;
  HRESULT put_OrdinalPosition(SHORT Pos) override;
  HRESULT put_DefaultValue(VARIANT var) override;
  HRESULT put_Required(VARIANT_BOOL b) override;
  HRESULT put_AllowZeroLength(VARIANT_BOOL b) override;
  HRESULT put_ValidationText(BSTR bstr) override;
  HRESULT put_ValidateOnSet(VARIANT_BOOL b) override;
  HRESULT put_ValidationRule(BSTR bstr) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;
  HRESULT get_DataUpdatable(VARIANT_BOOL* pb) override;
  HRESULT get_CollectionIndex(SHORT* ps) override;
  HRESULT get_ForeignName(BSTR* pbstr) override;
  HRESULT put_ForeignName(BSTR bstr) override;

 private:
  const FieldDef& Definition() const override { return def_; }
  // 3268 once the field's table is in the file.
  void CheckDefinable() const;
  // Saves a changed property of a field whose table is in the file.
  void Save();
  // The table whose Fields it is in; null when none, or the table is gone
  // (the field keeps its definition).
  TableDefObject* Table() const { return table_ ? table_->GetParent() : nullptr; }

  FieldDef def_;
  std::optional<Registration<TableDefObject, FieldDefObject>> table_;
  Ref<DatabaseObject> db_;  // the file its table is in; null until then
  std::string tableName_;
  bool inCollection_ = false;
  bool relationField_ = false;
  bool fixed_ = false;
};

}  // namespace engine
