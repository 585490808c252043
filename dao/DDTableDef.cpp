/*
 * Out-of-line members of table definitions, fields and indexes. Most forward through ddcall::Call
 * or ddcall::Create, or through the shared templates with the class's typed twin; GetChunk and
 * FieldSize check DAO's result with ComCheck directly.
 */
#include "dao/DDTableDef.h"

#include "dao/DDProperty.h"
#include "dao/DDRecordset.h"
#include "dao/DDSharedMembers.h"
#include "platform/ole/OwnedVariant.h"

// FFields is freed before the shell's handle.
TDDTableDef::~TDDTableDef() = default;

// One get_Fields call on first use; a failure leaves FFields empty, so the next call asks DAO
// again.
TDDFields& TDDTableDef::Fields() {
  return ddcall::Cached(FFields, [this](dao::Fields** Out) { return DaoTableDef()->get_Fields(Out); });
}

std::unique_ptr<TDDRecordset> TDDTableDef::OpenRecordset(int32_t Type, int32_t Options) {
  return ddcall::OpenRecordset([this] { return DaoTableDef(); }, Type, Options);
}

void TDDTableDef::RefreshLink() {
  ddcall::Call([this] { return DaoTableDef()->RefreshLink(); });
}

std::unique_ptr<TDDField> TDDTableDef::CreateField(std::string_view Name, int32_t Type, int32_t Size) {
  return ddcall::CreateField([this] { return DaoTableDef(); }, Name, Type, Size);
}

std::unique_ptr<TDDIndex> TDDTableDef::CreateIndex(std::string_view Name) {
  // Unlike OpenDatabase's name, Name goes as a Variant (ComArg), made before the table definition
  // is asked for.
  return ddcall::Create<TDDIndex>([&](dao::Index** Out) {
    ComArg NameArg(Name);
    return DaoTableDef()->CreateIndex(NameArg.get(), Out);
  });
}

std::unique_ptr<TDDProperty> TDDTableDef::CreateProperty(std::string_view Name, int32_t Type, const Variant& Value,
                                                         bool DDL) {
  return ddcall::CreateProperty([this] { return DaoTableDef(); }, Name, Type, Value, DDL);
}

void TDDField::SetAttributes(int32_t Attributes) {
  // Attributes passes as the setter's plain long; no Variant is built.
  ddcall::Call([&] { return DaoField()->put_Attributes(Attributes); });
}

void TDDField::AppendChunk(const Variant& Val) {
  ddcall::Call([&] {
    ComArg ValueArg(Val);
    return DaoField()->AppendChunk(ValueArg.get());
  });
}

Variant TDDField::GetChunk(int32_t Offset, int32_t Bytes) {
  OwnedVariant Chunk;
  ComCheck(DaoField()->GetChunk(Offset, Bytes, Chunk.Out()));
  // The VARIANT leaves Chunk before conversion, and FromComVariant turns it into Result.
  VARIANT Returned = Chunk.Detach();
  Variant Result;
  FromComVariant(Returned, Result);
  return Result;
}

int32_t TDDField::FieldSize() {
  // Zero-initialised so the value is defined before DAO writes it; the LONG comes back as int32_t.
  LONG Size = 0;
  ComCheck(DaoField()->FieldSize(&Size));
  return Size;
}

std::unique_ptr<TDDProperty> TDDField::CreateProperty(std::string_view Name, int32_t Type, const Variant& Value,
                                                      bool DDL) {
  return ddcall::CreateProperty([this] { return DaoField(); }, Name, Type, Value, DDL);
}

std::unique_ptr<TDDField> TDDIndex::CreateField(std::string_view Name, int32_t Type, int32_t Size) {
  // Same shared CreateField as TDDTableDef and TDDRelation, asked through the index's twin.
  return ddcall::CreateField([this] { return DaoIndex(); }, Name, Type, Size);
}

std::unique_ptr<TDDProperty> TDDIndex::CreateProperty(std::string_view Name, int32_t Type, const Variant& Value,
                                                      bool DDL) {
  return ddcall::CreateProperty([this] { return DaoIndex(); }, Name, Type, Value, DDL);
}
