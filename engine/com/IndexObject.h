// An index of a table definition. Its properties can be set until it is in
// the file (3268 after); its fields are FieldDefObjects whose Attributes
// carry dbDescending.
#pragma once

#include "engine/com/ComObject.h"
#include "engine/com/DefinitionFields.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;

class IndexObject : public ComObject<dao::Index> {
 public:
  static constexpr const char* kSource = "DAO.Index";

  // A new index (inFile false) or one read from the file.
  IndexObject(IndexDef def, bool inFile);

  const std::string& ItemName() const { return def_.name; }
  // The definition with the fields of the Fields collection.
  IndexDef Def() const;
  bool InCollection() const { return inCollection_; }
  void Join() { inCollection_ = true; }
  void Leave() { inCollection_ = false; }
  // The index is in db's file, an index of table.
  void MarkInFile(DatabaseObject* db, const std::string& table);

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR bstr) override;
  HRESULT get_Foreign(VARIANT_BOOL* pb) override;
  HRESULT get_Unique(VARIANT_BOOL* pb) override;
  HRESULT put_Unique(VARIANT_BOOL b) override;
  HRESULT get_Clustered(VARIANT_BOOL* pb) override;
  HRESULT put_Clustered(VARIANT_BOOL b) override;
  HRESULT get_Required(VARIANT_BOOL* pb) override;
  HRESULT put_Required(VARIANT_BOOL b) override;
  HRESULT get_IgnoreNulls(VARIANT_BOOL* pb) override;
  HRESULT put_IgnoreNulls(VARIANT_BOOL b) override;
  HRESULT get_Primary(VARIANT_BOOL* pb) override;
  HRESULT put_Primary(VARIANT_BOOL b) override;
  HRESULT get_DistinctCount(LONG* pl) override;
  HRESULT get_Fields(VARIANT* pv) override;
  HRESULT put_Fields(VARIANT v) override;
  HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, dao::Field** ppfld) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;

 protected:
  ~IndexObject() override = default;

 private:
  HRESULT SetFlag(bool IndexDef::*flag, VARIANT_BOOL b);
  void AppendField(IDispatch* object);
  void DeleteField(const std::string& name);

  IndexDef def_;  // fields live in fields_
  OwnedCollections collections_{this};
  Ref<FieldDefsCollection> fields_;
  bool inFile_;
  Ref<DatabaseObject> db_;
  std::string table_;
  bool inCollection_ = false;
};

}  // namespace engine
