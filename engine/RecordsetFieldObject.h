// A field of a recordset: its definition and the current record's value.
// It points at its recordset without owning it; once the recordset is gone
// every call answers 3420.
#pragma once

#include "engine/ComObject.h"
#include "engine/Schema.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

// Declared, not included: this header holds only a pointer to it and returns a reference.
class RecordsetObject;

class RecordsetFieldObject : public ComObject<dao::Field> {
 public:
  // The name is copied in at construction, so it stays readable with no recordset; position is
  // stored as given, unchecked here.
  RecordsetFieldObject(RecordsetObject* recordset, int position, std::string name)
      : recordset_(recordset), position_(position), name_(std::move(name)) {}

  // Reads only name_, never the recordset, so a collection can still match this field by name
  // after Detach.
  const std::string& ItemName() const { return name_; }
  // Only clears the pointer; nothing is released. For the 3420 answers to hold, this must run
  // before the recordset goes.
  void Detach() { recordset_ = nullptr; }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_CollatingOrder(LONG* pl) override;
  HRESULT get_Type(SHORT* ps) override;
  HRESULT put_Type(SHORT Type) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR Name) override;
  HRESULT get_Size(LONG* pl) override;
  HRESULT put_Size(LONG Size) override;
  HRESULT get_SourceField(BSTR* pbstr) override;
  HRESULT get_SourceTable(BSTR* pbstr) override;
  HRESULT get_Value(VARIANT* pvar) override;
  HRESULT put_Value(VARIANT Val) override;
  HRESULT get_Attributes(LONG* pl) override;
  HRESULT put_Attributes(LONG Attr) override;
  HRESULT get_OrdinalPosition(SHORT* ps) override;
  HRESULT put_OrdinalPosition(SHORT Pos) override;
  HRESULT get_ValidationText(BSTR* pbstr) override;
  HRESULT put_ValidationText(BSTR bstr) override;
  HRESULT get_ValidateOnSet(VARIANT_BOOL* pb) override;
  HRESULT put_ValidateOnSet(VARIANT_BOOL b) override;
  HRESULT get_ValidationRule(BSTR* pbstr) override;
  HRESULT put_ValidationRule(BSTR bstr) override;
  HRESULT get_DefaultValue(VARIANT* pvar) override;
  HRESULT put_DefaultValue(VARIANT var) override;
  HRESULT get_Required(VARIANT_BOOL* pb) override;
  HRESULT put_Required(VARIANT_BOOL b) override;
  HRESULT get_AllowZeroLength(VARIANT_BOOL* pb) override;
  HRESULT put_AllowZeroLength(VARIANT_BOOL b) override;
  HRESULT get_DataUpdatable(VARIANT_BOOL* pb) override;
  HRESULT get_ForeignName(BSTR* pbstr) override;
  HRESULT put_ForeignName(BSTR bstr) override;
  HRESULT AppendChunk(VARIANT Val) override;
  HRESULT GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) override;
  HRESULT FieldSize(LONG* pl) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;
  HRESULT get_CollectionIndex(SHORT* ps) override;
  HRESULT get_OriginalValue(VARIANT* pvar) override;
  HRESULT get_VisibleValue(VARIANT* pvar) override;

 private:
  // Returns a reference, never null, so a detached field's calls end here with 3420 rather than
  // reaching the recordset.
  RecordsetObject& Recordset() const;
  const FieldDef& Def() const;

  // Not owned; null after Detach.
  RecordsetObject* recordset_;
  int position_;
  std::string name_;
};

}  // namespace engine
