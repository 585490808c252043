// FieldObject: what every engine field answers from its definition (type,
// name, size, attributes, position, default, Required, AllowZeroLength and
// the members not offered). A field of a table definition or index
// (FieldDefObject) and a field of a recordset (RecordsetFieldObject) add
// what differs: the setters, the value, and where the definition lives.
#pragma once

#include "engine/com/ComObject.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class FieldObject : public ComObject<dao::Field> {
 public:
  static constexpr const char* kSource = "DAO.Field";
  // 3420 when the field's owner is gone or closed.
  void CheckOpen() const { Definition(); }

  HRESULT get_CollatingOrder(LONG* pl) override;
  HRESULT get_Type(SHORT* ps) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT get_Size(LONG* pl) override;
  HRESULT get_SourceField(BSTR* pbstr) override;
  HRESULT get_Attributes(LONG* pl) override;
  HRESULT get_OrdinalPosition(SHORT* ps) override;
  HRESULT get_ValidationText(BSTR* pbstr) override;
  HRESULT put_ValidationText(BSTR bstr) override;
  HRESULT get_ValidateOnSet(VARIANT_BOOL* pb) override;
  HRESULT put_ValidateOnSet(VARIANT_BOOL b) override;
  HRESULT get_ValidationRule(BSTR* pbstr) override;
  HRESULT put_ValidationRule(BSTR bstr) override;
  HRESULT get_DefaultValue(VARIANT* pvar) override;
  HRESULT get_Required(VARIANT_BOOL* pb) override;
  HRESULT get_AllowZeroLength(VARIANT_BOOL* pb) override;
  HRESULT get_ForeignName(BSTR* pbstr) override;
  HRESULT put_ForeignName(BSTR bstr) override;
  HRESULT AppendChunk(VARIANT Val) override;
  HRESULT GetChunk(LONG Offset, LONG Bytes, VARIANT* pvar) override;
  HRESULT FieldSize(LONG* pl) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;
  HRESULT get_OriginalValue(VARIANT* pvar) override;
  HRESULT get_VisibleValue(VARIANT* pvar) override;

 protected:
  FieldObject() = default;
  ~FieldObject() override = default;
  // The field's definition; throws (3420) when the field's owner is gone.
  virtual const FieldDef& Definition() const = 0;
};

}  // namespace engine
