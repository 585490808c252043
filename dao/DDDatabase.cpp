/*
 * Forwards each TDDDatabase member to the dao::Database interface through the ddcall helpers. The
 * converted arguments are locals of each lambda, so they are freed once DAO returns and before the
 * HRESULT is checked. A parameter passed as a bare BSTR goes through OwnedBstr, and one passed as
 * a VARIANT goes through ComArg. Returned objects come back as new wrappers owned by the caller.
 * TableDefs is cached in FTableDefs.
 */
#include "dao/DDDatabase.h"

#include "dao/DDProperty.h"
#include "dao/DDQueryDef.h"
#include "dao/DDRecordset.h"
#include "dao/DDSharedMembers.h"
#include "dao/DDTableDef.h"
#include "platform/ole/OwnedBstr.h"

TDDDatabase::~TDDDatabase() = default;

TDDTableDefs& TDDDatabase::TableDefs() {
  // The first call asks DAO for the collection and keeps its wrapper, and later calls return the
  // same one. A failed first call stores nothing, so the next call asks again.
  return ddcall::Cached(FTableDefs, [this](dao::TableDefs** Out) { return DaoDatabase()->get_TableDefs(Out); });
}

void TDDDatabase::Close() {
  ddcall::Call([this] { return DaoDatabase()->Close(); });
}

void TDDDatabase::Execute(std::string_view Query, int32_t Options) {
  ddcall::Call([&] {
    // The query becomes a BSTR and Options a VARIANT; both are freed when the lambda returns.
    OwnedBstr QueryText(Query);
    ComArg OptionsArg(Options);
    return DaoDatabase()->Execute(QueryText.get(), OptionsArg.get());
  });
}

std::unique_ptr<TDDRecordset> TDDDatabase::OpenRecordset(std::string_view Name, int32_t Type, int32_t Options) {
  // DAO leaves the recordset interface in Out; Create checks the HRESULT before wrapping it, so a
  // failure returns no wrapper.
  return ddcall::Create<TDDRecordset>([&](dao::Recordset** Out) {
    OwnedBstr NameText(Name);
    ComArg TypeArg(Type);
    ComArg OptionsArg(Options);
    return DaoDatabase()->OpenRecordset(NameText.get(), TypeArg.get(), OptionsArg.get(), Out);
  });
}

std::unique_ptr<TDDProperty> TDDDatabase::CreateProperty(std::string_view Name, int32_t Type, const Variant& Value,
                                                         bool DDL) {
  // The lambda lends the database interface to the property-making helper that other families
  // share.
  return ddcall::CreateProperty([this] { return DaoDatabase(); }, Name, Type, Value, DDL);
}

std::unique_ptr<TDDRelation> TDDDatabase::CreateRelation(std::string_view Name, std::string_view Table,
                                                         std::string_view ForeignTable, int32_t Attributes) {
  return ddcall::Create<TDDRelation>([&](dao::Relation** Out) {
    // Every argument here is a VARIANT, text included, and each text ComArg makes its own BSTR.
    ComArg NameArg(Name);
    ComArg TableArg(Table);
    ComArg ForeignArg(ForeignTable);
    ComArg AttributesArg(Attributes);
    return DaoDatabase()->CreateRelation(NameArg.get(), TableArg.get(), ForeignArg.get(), AttributesArg.get(), Out);
  });
}

std::unique_ptr<TDDTableDef> TDDDatabase::CreateTableDef(std::string_view Name, int32_t Attributes,
                                                         std::string_view SourceTableName, std::string_view Connect) {
  return ddcall::Create<TDDTableDef>([&](dao::TableDef** Out) {
    ComArg NameArg(Name);
    ComArg AttributesArg(Attributes);
    ComArg SourceArg(SourceTableName);
    ComArg ConnectArg(Connect);
    return DaoDatabase()->CreateTableDef(NameArg.get(), AttributesArg.get(), SourceArg.get(), ConnectArg.get(), Out);
  });
}

std::unique_ptr<TDDQueryDef> TDDDatabase::CreateQueryDef(std::string_view Name, std::string_view SQLText) {
  return ddcall::Create<TDDQueryDef>([&](dao::QueryDef** Out) {
    ComArg NameArg(Name);
    ComArg SqlArg(SQLText);
    return DaoDatabase()->CreateQueryDef(NameArg.get(), SqlArg.get(), Out);
  });
}

void TDDDatabase::Synchronize(std::string_view DbPathName, int32_t ExchangeType) {
  ddcall::Call([&] {
    OwnedBstr Path(DbPathName);
    ComArg Exchange(ExchangeType);
    return DaoDatabase()->Synchronize(Path.get(), Exchange.get());
  });
}

void TDDDatabase::MakeReplica(std::string_view PathName, std::string_view Description, int32_t Options) {
  ddcall::Call([&] {
    OwnedBstr Path(PathName);
    OwnedBstr DescriptionText(Description);
    ComArg OptionsArg(Options);
    return DaoDatabase()->MakeReplica(Path.get(), DescriptionText.get(), OptionsArg.get());
  });
}

void TDDDatabase::NewPassword(std::string_view Old, std::string_view New) {
  ddcall::Call([&] {
    OwnedBstr OldText(Old);
    OwnedBstr NewText(New);
    return DaoDatabase()->NewPassword(OldText.get(), NewText.get());
  });
}
