// A field of a recordset: its definition and the current record's value.
// Its recordset owns it, so it knows the recordset through its registration
// (Registration.h) without keeping it alive: once the recordset is gone every
// call answers 3420.
#pragma once

#include "engine/com/FieldObject.h"
#include "engine/com/Registration.h"

namespace engine {

class RecordsetObject;

class RecordsetFieldObject final : public FieldObject {
 public:
  RecordsetFieldObject(Children<RecordsetObject, RecordsetFieldObject>& recordset, int position, std::string name)
      : recordset_(recordset, this), position_(position), name_(std::move(name)) {}

  const std::string& ItemName() const { return name_; }
  // 3420 once the recordset is closed or gone.
  void CheckOpen() const { Recordset(); }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT put_Type(SHORT Type) override;
  HRESULT put_Name(BSTR Name) override;
  HRESULT put_Size(LONG Size) override;
  HRESULT get_SourceTable(BSTR* pbstr) override;
  HRESULT get_Value(VARIANT* pvar) override;
  HRESULT put_Value(VARIANT Val) override;
  HRESULT AppendChunk(VARIANT Val) override;
  HRESULT GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) override;
  HRESULT FieldSize(LONG* pl) override;
  HRESULT put_Attributes(LONG Attr) override;
  HRESULT put_OrdinalPosition(SHORT Pos) override;
  HRESULT put_DefaultValue(VARIANT var) override;
  HRESULT put_Required(VARIANT_BOOL b) override;
  HRESULT put_AllowZeroLength(VARIANT_BOOL b) override;
  HRESULT get_DataUpdatable(VARIANT_BOOL* pb) override;
  HRESULT get_CollectionIndex(SHORT* ps) override;
  HRESULT get_Attributes(LONG* pl) override;
  HRESULT get_ValidateOnSet(VARIANT_BOOL* pb) override;
  HRESULT put_ValidateOnSet(VARIANT_BOOL b) override;
  HRESULT get_OriginalValue(VARIANT* pvar) override;
  HRESULT get_VisibleValue(VARIANT* pvar) override;

 private:
  RecordsetObject& Recordset() const;
  const FieldDef& Definition() const override;
  bool Updatable() const;

  Registration<RecordsetObject, RecordsetFieldObject> recordset_;
  int position_;
  std::string name_;
};

}  // namespace engine
