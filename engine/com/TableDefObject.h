// A table definition: new (built by CreateTableDef, then appended) or read
// from the file. Appending fields or indexes to a table in the file changes
// the file at once.
#pragma once

#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/com/FieldDefObject.h"
#include "engine/com/IndexObject.h"
#include "engine/security/Secrets.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;
using IndexesCollection = CollectionObject<dao::Indexes, dao::Index, IndexObject>;

class TableDefObject : public ComObject<dao::TableDef> {
 public:
  static constexpr const char* kSource = "DAO.TableDef";

  // A new definition (db null) or one of a table in db's file.
  TableDefObject(const TableSchema& schema, DatabaseObject* db);

  const std::string& ItemName() const { return name_; }
  bool InFile() const { return static_cast<bool>(db_); }
  TableSchema Schema() const;
  // Appending to TableDefs put the table in db's file.
  void MarkInFile(DatabaseObject* db);
  void SaveField(const FieldDef& field);
  // A link just appended lists the source's columns (schema's fields) and
  // reads back the attributes the file keeps (its kind among them).
  void ShowFields(const TableSchema& schema);
  // A link's connect text, as given (with its password).
  void SetConnect(SecretText connect) { connect_ = std::move(connect); }
  const SecretText& LinkConnect() const { return connect_; }

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Attributes(LONG* pl) override;
  HRESULT put_Attributes(LONG Attributes) override;
  HRESULT get_Connect(BSTR* pbstr) override;
  HRESULT put_Connect(BSTR Connection) override;
  HRESULT get_DateCreated(VARIANT* pvar) override;
  HRESULT get_LastUpdated(VARIANT* pvar) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT put_Name(BSTR Name) override;
  HRESULT get_SourceTableName(BSTR* pbstr) override;
  HRESULT put_SourceTableName(BSTR bstr) override;
  HRESULT get_Updatable(VARIANT_BOOL* pb) override;
  HRESULT get_ValidationText(BSTR* pbstr) override;
  HRESULT put_ValidationText(BSTR bstr) override;
  HRESULT get_ValidationRule(BSTR* pbstr) override;
  HRESULT put_ValidationRule(BSTR bstr) override;
  HRESULT get_RecordCount(LONG* pl) override;
  HRESULT get_Fields(dao::Fields** ppflds) override;
  HRESULT get_Indexes(dao::Indexes** ppidxs) override;
  HRESULT OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT RefreshLink() override;
  HRESULT CreateField(VARIANT Name, VARIANT Type, VARIANT Size, dao::Field** ppfld) override;
  HRESULT CreateIndex(VARIANT Name, dao::Index** ppidx) override;
  HRESULT CreateProperty(VARIANT Name, VARIANT Type, VARIANT Value, VARIANT DDL, dao::Property** pprp) override;
  HRESULT get_ConflictTable(BSTR* pbstr) override;
  HRESULT get_ReplicaFilter(VARIANT* pFilter) override;
  HRESULT put_ReplicaFilter(VARIANT Filter) override;

 protected:
  ~TableDefObject() override = default;

 private:
  long RecordCount() const;
  void AppendField(IDispatch* object);
  void DeleteField(const std::string& name);
  void AppendIndex(IDispatch* object);
  void DeleteIndex(const std::string& name);
  DatabaseObject& Database() const;
  // The dates the file keeps for the table (after a change of it).
  void ReadDates();
  // Keeps the table's rule and text (in the file when the table is there).
  void SaveRule(const std::string& rule, const std::string& text);

  std::string name_;
  std::int32_t attributes_ = 0;
  // A link's: the connect text (as given, or as the file keeps it) and the
  // source's table.
  SecretText connect_;
  std::string sourceTable_;
  std::string validationRule_;
  std::string validationText_;
  double dateCreated_ = 0;
  double lastUpdated_ = 0;
  Ref<DatabaseObject> db_;
  // Before the collections: they and the fields learn of its end last.
  Children<TableDefObject, FieldDefObject> fieldLinks_{this};
  OwnedCollections collections_{this};
  Ref<FieldDefsCollection> fields_;
  Ref<IndexesCollection> indexes_;
};

// Checks a new field's definition: 3001 without a name, 3259 for a type
// DAO does not have, 3001 for a text size outside 1 to 255.
void ValidateField(const FieldDef& field);

}  // namespace engine
