/*
 * Builds the QueryDefs collection over the file's catalog, plus the Database calls that create,
 * open and delete queries. The collection's owner check reruns ReadMembers against its own item
 * list. Each use then sees the catalog's current names while keeping the existing objects, with
 * their in-memory state such as parameter values, for names that remain. Append and Delete write
 * through ChangeSchema, via Store and DeleteQueryDef.
 */
#include "engine/com/QueryDefs.h"

#include <vector>

#include "engine/com/Collection.h"
#include "engine/com/DatabaseObject.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

using QueryDefsCollection = CollectionObject<dao::QueryDefs, dao::QueryDef, QueryDefObject>;

// The collection's members for the file's queries as they are now: a
// member whose name is still stored is kept.
void ReadMembers(DatabaseObject* db, std::vector<Ref<QueryDefObject>>& members) {
  Catalog& catalog = db->File().GetCatalog();
  const std::vector<std::string> names = catalog.QueryNames();
  bool same = names.size() == members.size();
  for (std::size_t i = 0; same && i < names.size(); ++i) same = names[i] == members[i]->ItemName();
  // With the same names in the same order, the members stand as they are and nothing is loaded
  // from the catalog.
  if (same) return;
  std::vector<Ref<QueryDefObject>> read;
  for (const auto& name : names) {
    Ref<QueryDefObject> kept;
    for (auto& member : members) {
      if (member && member->ItemName() == name) {
        // Moving leaves a null in members, which the null test skips, so an object is reused at
        // most once. Example: members [A, B] and names [A, C, B] keep A and B and load only C.
        kept = std::move(member);
        break;
      }
    }
    if (!kept) {
      const auto query = catalog.LoadQuery(name);
      // A name that is listed but no longer loads is left out rather than failing the whole read.
      if (!query) continue;
      kept = Make<QueryDefObject>(db, *query, true);
    }
    read.push_back(std::move(kept));
  }
  members = std::move(read);
}

void AppendQueryDef(DatabaseObject* db, IDispatch* object) {
  auto query = Unwrap<QueryDefObject>(object);
  if (!query) Throw(dao::errInvalidArgument, "not a query definition of this engine");
  // Store writes through the query's own database, so a query of another database is refused
  // before anything is stored.
  if (&query->Database() != db) Throw(dao::errInvalidArgument, "a query definition of another database");
  query->CheckOpen();
  query->Store();
}

}  // namespace

dao::QueryDefs* NewQueryDefs(DatabaseObject* db) {
  std::vector<Ref<QueryDefObject>> members;
  ReadMembers(db, members);
  auto collection = Make<QueryDefsCollection>("DAO.QueryDefs", std::move(members));
  Ref<DatabaseObject> self = Ref<DatabaseObject>::Retain(db);
  // The hooks live in the collection, so its address outlives them.
  QueryDefsCollection* list = collection.get();
  collection->SetEditing(
      [self](IDispatch* object) { AppendQueryDef(self.get(), object); },
      [self](const std::string& name) { DeleteQueryDef(self.get(), name); });
  collection->SetOwnerCheck([self, list] { ReadMembers(self.get(), list->Items()); });
  return collection.Detach();
}

Ref<QueryDefObject> CreateQueryDef(DatabaseObject* db, const std::string& name, const std::string& sql) {
  db->CheckOpen();
  StoredQuery query;
  query.name = name;
  query.sql = sql;
  query.dateCreated = query.lastUpdated = NowAsDate();
  auto object = Make<QueryDefObject>(db, std::move(query), false);
  // Without a name the query stays temporary until it is named and appended.
  if (!name.empty()) object->Store();
  return object;
}

Ref<QueryDefObject> OpenQueryDef(DatabaseObject* db, const std::string& name) {
  auto query = db->File().GetCatalog().LoadQuery(name);
  if (!query) Throw(dao::errItemNotFound, name);
  return Make<QueryDefObject>(db, std::move(*query), true);
}

void DeleteQueryDef(DatabaseObject* db, const std::string& name) {
  db->ChangeSchema([&](Catalog& catalog) {
    if (!catalog.DropQuery(name)) Throw(dao::errItemNotFound, name);
  });
}

}  // namespace engine
