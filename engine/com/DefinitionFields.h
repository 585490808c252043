// The Fields of an index or of a relation: FieldDefObjects of no table,
// appended and deleted while their owner is not yet in the file (the owner
// checks that; these do the rest).
#pragma once

#include <string>

#include "engine/com/Collection.h"
#include "engine/com/FieldDefObject.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

using FieldDefsCollection = CollectionObject<dao::Fields, dao::Field, FieldDefObject>;

// The field that Append was given, checked against fields: one of this
// engine's, in no collection yet (3266), named, not twice (3191). The
// caller joins it and adds it.
Ref<FieldDefObject> FieldToAppend(FieldDefsCollection& fields, IDispatch* object);
// Takes the field called name out of fields (3265 when none is).
void DeleteFieldNamed(FieldDefsCollection& fields, const std::string& name);

}  // namespace engine
