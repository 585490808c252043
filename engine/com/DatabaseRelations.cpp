// A database's relations: CreateRelation and the Relations collection,
// whose Append and Delete change the file.
#include "engine/com/Arguments.h"
#include "engine/com/Collection.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/RelationObject.h"
#include "engine/storage/Catalog.h"

namespace engine {
namespace {

using RelationsCollection = CollectionObject<dao::Relations, dao::Relation, RelationObject>;

// Reads the catalog afresh on each call, so a Relations collection holds the file's relations as
// they were when it was built. Each item is tied to this database.
std::vector<Ref<RelationObject>> RelationItems(DatabaseObject& database) {
  std::vector<Ref<RelationObject>> items;
  for (RelationDef& relation : database.File().GetCatalog().Relations())
    items.push_back(Make<RelationObject>(std::move(relation), &database));
  return items;
}

}  // namespace

HRESULT DatabaseObject::CreateRelation(VARIANT Name, VARIANT Table, VARIANT ForeignTable, VARIANT Attributes,
                                       dao::Relation** pprel) {
  return Get(*this, pprel, [&](auto*) {
    // File() runs first so a closed database answers 3420 before anything is built. The new
    // relation gets no database (nullptr), and a missing Name, Table or ForeignTable becomes empty
    // text and missing Attributes 0.
    File();
    RelationDef def;
    def.name = OptionalText(Name).value_or("");
    def.table = OptionalText(Table).value_or("");
    def.foreignTable = OptionalText(ForeignTable).value_or("");
    def.attributes = static_cast<std::int32_t>(OptionalLong(Attributes).value_or(0));
    *pprel = Make<RelationObject>(std::move(def), nullptr).Detach();
  });
}

HRESULT DatabaseObject::get_Relations(dao::Relations** pprls) {
  return Get(*this, pprls, [&](auto*) {
    // The hooks keep a Ref to the database, so it stays alive as long as the collection's hooks
    // do.
    Ref<DatabaseObject> self = Ref<DatabaseObject>::Retain(this);
    auto collection = Make<RelationsCollection>("DAO.Relations", RelationItems(*this));
    // The hooks live in the collection, so its address outlives them.
    RelationsCollection* members = collection.get();
    collection->SetEditing(
        [self, members](IDispatch* object) {
          Ref<RelationObject> relation = Unwrap<RelationObject>(object);
          if (!relation) Throw(dao::errInvalidArgument, "not a relation of this engine");
          if (relation->InFile()) Throw(dao::errNameInCollection, relation->ItemName());
          const RelationDef def = relation->Def();
          if (def.name.empty()) Throw(dao::errInvalidArgument, "a relation needs a name");
          // The catalog change comes before MarkInFile and the push_back. If AddRelation throws,
          // the relation stays out of both the file and the collection and can be appended again.
          self->ChangeSchema([&](Catalog& catalog) { catalog.AddRelation(def); });
          relation->MarkInFile(self.get());
          members->Items().push_back(std::move(relation));
        },
        [self, members](const std::string& name) {
          // The relation leaves the catalog before the collection. If DropRelation throws, the
          // item stays listed.
          self->ChangeSchema([&](Catalog& catalog) { catalog.DropRelation(name); });
          members->Remove(name);
        });
    *pprls = collection.Detach();
  });
}

}  // namespace engine
