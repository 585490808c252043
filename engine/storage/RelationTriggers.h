// What holds an enforced relation in the file: triggers that SQLite runs
// for every writer of the file, this engine's sessions and any other
// program alike (SQLite's own foreign keys are off unless a connection
// asks, so they would hold for the engine only):
// - a row of the foreign table whose fields are all set must have its
//   parent (3201, at INSERT and at an UPDATE of those fields);
// - a parent with children is not deleted (3200), or with
//   dbRelationDeleteCascade its children go with it;
// - a parent's key is not changed under its children (3200), or with
//   dbRelationUpdateCascade their fields follow it.
// A trigger refuses with RAISE(ABORT, "<kRaisedMark><number>:<relation>"),
// which the engine reads as DAO's error (Errors.h). An index on the foreign
// table's fields serves the triggers' look-ups of children.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/Schema.h"

namespace engine {

// CREATE TRIGGER and CREATE INDEX statements for relation.
std::vector<std::string> RelationTriggerSql(const RelationDef& relation);
// DROP statements for what RelationTriggerSql made.
std::vector<std::string> RelationDropSql(std::string_view relation);

}  // namespace engine
