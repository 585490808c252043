/*
 * Forwards query-definition and relation members to DAO, mostly through the shared templates, each
 * with its own typed twin.
 */
#include "dao/DDQueryDef.h"

#include "dao/DDRecordset.h"
#include "dao/DDSharedMembers.h"
#include "dao/DDTableDef.h"

std::unique_ptr<TDDRecordset> TDDQueryDef::OpenRecordset(int32_t Type, int32_t Options) {
  return ddcall::OpenRecordset([this] { return DaoQueryDef(); }, Type, Options);
}

// Options goes as a VT_I4 argument, made before the interface is asked for.
void TDDQueryDef::Execute(int32_t Options) {
  ddcall::Call([&] {
    ComArg OptionsArg(Options);
    return DaoQueryDef()->Execute(OptionsArg.get());
  });
}

std::unique_ptr<TDDField> TDDRelation::CreateField(std::string_view Name, int32_t Type, int32_t Size) {
  return ddcall::CreateField([this] { return DaoRelation(); }, Name, Type, Size);
}
