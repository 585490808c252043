/*
 * Vets and removes the fields of a FieldDefsCollection. FieldToAppend only checks a field, and the
 * caller adds it. DeleteFieldNamed has the first field matching by SameName leave and erases it,
 * or throws errItemNotFound.
 */
#include "engine/com/DefinitionFields.h"

#include "engine/com/DatabaseObject.h"
#include "engine/storage/Errors.h"

namespace engine {

Ref<FieldDefObject> FieldToAppend(FieldDefsCollection& fields, IDispatch* object) {
  auto field = Unwrap<FieldDefObject>(object);
  if (!field) Throw(dao::errInvalidArgument, "not a field of this engine");
  if (field->InCollection()) Throw(dao::errFieldInCollection, field->ItemName());
  if (field->ItemName().empty()) Throw(dao::errInvalidArgument, "a field needs a name");
  // A name match by SameName counts as a duplicate, so two fields whose names differ only by case
  // are refused.
  for (const auto& existing : fields.Items())
    if (SameName(existing->ItemName(), field->ItemName())) Throw(dao::errFieldDefinedTwice, field->ItemName());
  return field;
}

void DeleteFieldNamed(FieldDefsCollection& fields, const std::string& name) {
  auto& items = fields.Items();
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (SameName((*it)->ItemName(), name)) {
      (*it)->Leave();
      items.erase(it);
      return;
    }
  }
  Throw(dao::errItemNotFound, name);
}

}  // namespace engine
