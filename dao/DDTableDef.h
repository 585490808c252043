// Table definitions, fields and indexes. The conventions of dao/DDObject.h
// hold for every member. Field types, sizes, attributes and recordset types
// are DAO's own codes and pass through unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "com/Exceptions.h"
#include "com/Marshal.h"
#include "com/Variant.h"
#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

class TDDRecordset;
class TDDIndex;

struct DAO_API TDDTableDefKind {
  static constexpr const char* Message = "Invalid Dao TableDef Interface.";
};
struct DAO_API TDDFieldKind {
  static constexpr const char* Message = "Invalid Dao Field Interface.";
};
struct DAO_API TDDIndexKind {
  static constexpr const char* Message = "Invalid Dao Index Interface.";
};

class DAO_API TDDTableDef final : public TDDShell<dao::TableDef, TDDTableDefKind> {
 public:
  using TDDShell::TDDShell;
  ~TDDTableDef() override;

  dao::TableDef* DaoTableDef() const { return Dao(); }

  TDDFields& Fields();

  std::unique_ptr<TDDRecordset> OpenRecordset(int32_t Type, int32_t Options);
  void RefreshLink();
  std::unique_ptr<TDDField> CreateField(std::string_view Name, int32_t Type, int32_t Size);
  std::unique_ptr<TDDIndex> CreateIndex(std::string_view Name);
  std::unique_ptr<TDDProperty> CreateProperty(std::string_view Name, int32_t Type, const Variant& Value, bool DDL);

 private:
  std::unique_ptr<TDDFields> FFields;
};

class DAO_API TDDField final : public TDDShell<dao::Field, TDDFieldKind> {
 public:
  using TDDShell::TDDShell;

  dao::Field* DaoField() const { return Dao(); }

  // Program text reaches DAO as a VT_BSTR, anything else as it is; Value's
  // value is only read. Text goes as the BSTR that Value keeps
  // (Variant::ComText): a Variant that carries a row's text row after row
  // (Variant::SetText) is not converted into a new BSTR per call. Inline: a
  // fill calls it once per row.
  void SetValue(const Variant& Value) {
    const BorrowedArg ValueArg(Value);
    ComCheck(DaoField()->put_Value(ValueArg.get()));
  }
  // The plain long of DAO's setter, not a VARIANT.
  void SetAttributes(int32_t Attributes);
  void AppendChunk(const Variant& Val);
  // Text data comes back as program text, anything else as DAO gave it.
  Variant GetChunk(int32_t Offset, int32_t Bytes);
  int32_t FieldSize();
  std::unique_ptr<TDDProperty> CreateProperty(std::string_view Name, int32_t Type, const Variant& Value, bool DDL);
};

class DAO_API TDDIndex final : public TDDShell<dao::Index, TDDIndexKind> {
 public:
  using TDDShell::TDDShell;

  dao::Index* DaoIndex() const { return Dao(); }

  std::unique_ptr<TDDField> CreateField(std::string_view Name, int32_t Type, int32_t Size);
  std::unique_ptr<TDDProperty> CreateProperty(std::string_view Name, int32_t Type, const Variant& Value, bool DDL);
};
