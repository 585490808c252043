// One open DAO database. The conventions of dao/DDObject.h hold for every
// member.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "com/Variant.h"
#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

// Only declared here, because these types appear in the members only as the targets of returned
// unique_ptrs.
class TDDRecordset;
class TDDRelation;
class TDDQueryDef;

// Gives TDDShell this family's message, the text used for an invalid database interface.
struct DAO_API TDDDatabaseKind {
  static constexpr const char* Message = "Invalid Dao Database Interface.";
};

class DAO_API TDDDatabase final : public TDDShell<dao::Database, TDDDatabaseKind> {
 public:
  using TDDShell::TDDShell;
  // Defined in DDDatabase.cpp, where the family headers are included.
  ~TDDDatabase() override;

  // This is the typed interface that every forwarding lambda in DDDatabase.cpp calls through.
  dao::Database* DaoDatabase() const { return Dao(); }

  // The reference stays valid for this wrapper's lifetime, because the cache is filled once and
  // never replaced.
  TDDTableDefs& TableDefs();

  // Changes DAO's state only: the wrapper, its handle and caches stay.
  void Close();
  void Execute(std::string_view Query, int32_t Options);
  // The recordset wrapper is new and owned by the caller.
  std::unique_ptr<TDDRecordset> OpenRecordset(std::string_view Name, int32_t Type, int32_t Options);
  std::unique_ptr<TDDProperty> CreateProperty(std::string_view Name, int32_t Type, const Variant& Value, bool DDL);
  std::unique_ptr<TDDRelation> CreateRelation(std::string_view Name, std::string_view Table,
                                              std::string_view ForeignTable, int32_t Attributes);
  std::unique_ptr<TDDTableDef> CreateTableDef(std::string_view Name, int32_t Attributes,
                                              std::string_view SourceTableName, std::string_view Connect);
  std::unique_ptr<TDDQueryDef> CreateQueryDef(std::string_view Name, std::string_view SQLText);
  void Synchronize(std::string_view DbPathName, int32_t ExchangeType);
  void MakeReplica(std::string_view PathName, std::string_view Description, int32_t Options);
  // The passwords go to DAO and nowhere else.
  void NewPassword(std::string_view Old, std::string_view New);

 private:
  // Stays empty until TableDefs first succeeds.
  std::unique_ptr<TDDTableDefs> FTableDefs;
};
