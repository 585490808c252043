// A relation of a database: made by CreateRelation, its fields added by
// its CreateField and Fields.Append, then stored by Relations.Append
// (Catalog::AddRelation checks it); after that nothing of it changes
// (3268), as in DAO.
#pragma once

#include "engine/com/ComObject.h"
#include "engine/com/DefinitionFields.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;

class RelationObject : public ComObject<dao::Relation> {
 public:
  static constexpr const char* kSource = "DAO.Relation";

  // A new relation (no database) or one read from database's file.
  RelationObject(RelationDef def, DatabaseObject* database);

  const std::string& ItemName() const { return def_.name; }
  // The definition with the fields of the Fields collection.
  RelationDef Def() const;
  bool InFile() const { return static_cast<bool>(database_); }
  // Appended to database's Relations: in its file from now on.
  void MarkInFile(DatabaseObject* database);

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT get_Table(BSTR* pbstr) override;
  HRESULT put_Table(BSTR bstr) override;
  HRESULT get_ForeignTable(BSTR* pbstr) override;
  HRESULT put_ForeignTable(BSTR bstr) override;
  HRESULT get_Attributes(LONG* pl) override;
  HRESULT put_Attributes(LONG l) override;
  HRESULT get_Fields(dao::Fields** ppflds) override;
  HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, dao::Field** ppfld) override;

 protected:
  ~RelationObject() override = default;

 private:
  // 3268 once it is in the file.
  HRESULT Set(std::string RelationDef::*member, BSTR value);
  void AppendField(IDispatch* object);
  void DeleteField(const std::string& name);

  RelationDef def_;  // fields live in fields_
  OwnedCollections collections_{this};
  Ref<FieldDefsCollection> fields_;
  Ref<DatabaseObject> database_;  // null until in the file
};

}  // namespace engine
