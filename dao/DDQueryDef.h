// Query definitions and relations. The conventions of dao/DDObject.h hold
// for every member.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

class TDDRecordset;

struct DAO_API TDDQueryDefKind {
  static constexpr const char* Message = "Invalid Dao QueryDef Interface.";
};
struct DAO_API TDDRelationKind {
  static constexpr const char* Message = "Invalid Dao Relation Interface.";
};

class DAO_API TDDQueryDef final : public TDDShell<dao::QueryDef, TDDQueryDefKind> {
 public:
  using TDDShell::TDDShell;

  // Also how a recordset's Requery reaches the query definition.
  dao::QueryDef* DaoQueryDef() const { return Dao(); }

  std::unique_ptr<TDDRecordset> OpenRecordset(int32_t Type, int32_t Options);
  void Execute(int32_t Options);
};

class DAO_API TDDRelation final : public TDDShell<dao::Relation, TDDRelationKind> {
 public:
  using TDDShell::TDDShell;

  dao::Relation* DaoRelation() const { return Dao(); }

  std::unique_ptr<TDDField> CreateField(std::string_view Name, int32_t Type, int32_t Size);
};
