/*
 * Builds the SQL that enforces a relation between a primary table and a foreign table. It makes an
 * index on the foreign fields and four triggers, each named "MSysDaoRelation.<relation>.<suffix>".
 * Inserts and key updates in the foreign table are refused when every foreign field is set and no
 * primary row matches. Deletes and key updates in the primary table either cascade or are refused
 * while children exist, depending on the relation's attributes. RelationDropSql drops the same
 * objects by the same names.
 */
#include "engine/storage/RelationTriggers.h"

#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// RelationTriggerSql uses these by index 0 to 3, and RelationDropSql drops all of them, so a new
// trigger needs its suffix here.
constexpr const char* kSuffixes[] = {"ChildInsert", "ChildUpdate", "ParentDelete", "ParentUpdate"};

std::string ObjectName(std::string_view relation, std::string_view suffix) {
  std::string name = "MSysDaoRelation.";
  name.append(relation).append(".").append(suffix);
  return QuoteName(name);
}

// The abort message is kRaisedMark followed by "<number>:<relation>"; number 7 and relation Orders
// give the mark plus "7:Orders".
std::string Raise(unsigned number, std::string_view relation) {
  std::string message(kRaisedMark);
  message.append(std::to_string(number)).append(":").append(relation);
  return std::string(" BEGIN SELECT RAISE(ABORT, ").append(TextLiteral(message)).append("); END");
}

// "<left>.<a> = <right>.<b> AND ..." over the pairs; leftForeign: the
// left side names the foreign fields.
std::string Matches(const RelationDef& relation, const std::string& left, const std::string& right, bool leftForeign) {
  std::string sql;
  for (const RelationFieldDef& field : relation.fields) {
    if (!sql.empty()) sql += " AND ";
    // leftForeign swaps which name lands on each side: for the pair (ID, OrderID), left F, right
    // OLD and leftForeign true give F.OrderID = OLD.ID, quoted.
    sql.append(left).append(".").append(QuoteName(leftForeign ? field.foreignName : field.name));
    sql.append(" = ").append(right).append(".").append(QuoteName(leftForeign ? field.name : field.foreignName));
  }
  return sql;
}

// "a, b": the primary fields, or the foreign ones.
std::string Columns(const RelationDef& relation, bool foreign) {
  std::string sql;
  for (const RelationFieldDef& field : relation.fields) {
    if (!sql.empty()) sql += ", ";
    sql += QuoteName(foreign ? field.foreignName : field.name);
  }
  return sql;
}

}  // namespace

std::vector<std::string> RelationTriggerSql(const RelationDef& relation) {
  const std::string primary = QuoteName(relation.table);
  const std::string foreign = QuoteName(relation.foreignTable);
  std::string allSet, changed;
  for (const RelationFieldDef& field : relation.fields) {
    // A child row with any foreign field Null skips the check, so a partly empty key passes.
    allSet.append(allSet.empty() ? "" : " AND ").append("NEW.").append(QuoteName(field.foreignName)).append(" IS NOT NULL");
    // IS NOT treats a change to or from Null as a change, where != would yield Null.
    changed.append(changed.empty() ? "" : " OR ").append("OLD.").append(QuoteName(field.name));
    changed.append(" IS NOT NEW.").append(QuoteName(field.name));
  }
  const std::string orphan = allSet + " AND NOT EXISTS (SELECT 1 FROM " + primary + " WHERE " +
                             Matches(relation, primary, "NEW", false) + ")";
  const std::string children = "EXISTS (SELECT 1 FROM " + foreign + " WHERE " + Matches(relation, foreign, "OLD", true) + ")";
  std::vector<std::string> sql;
  // This index on the foreign fields serves the children lookups and the cascades.
  sql.push_back("CREATE INDEX " + ObjectName(relation.name, "Foreign") + " ON " + foreign + " (" +
                Columns(relation, true) + ")");
  sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[0]) + " BEFORE INSERT ON " + foreign +
                " WHEN " + orphan + Raise(kErrRelatedRecordRequired, relation.name));
  // UPDATE OF limits the check to updates of the foreign fields.
  sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[1]) + " BEFORE UPDATE OF " +
                Columns(relation, true) + " ON " + foreign + " WHEN " + orphan +
                Raise(kErrRelatedRecordRequired, relation.name));
  if (relation.attributes & dao::dbRelationDeleteCascade) {
    // An AFTER trigger still has the deleted key in OLD, so the matching children are deleted with
    // it.
    sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[2]) + " AFTER DELETE ON " + primary +
                  " BEGIN DELETE FROM " + foreign + " WHERE " + Matches(relation, foreign, "OLD", true) + "; END");
  } else {
    // A BEFORE trigger aborts before the primary row is removed.
    sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[2]) + " BEFORE DELETE ON " + primary +
                  " WHEN " + children + Raise(kErrRelatedRecordsExist, relation.name));
  }
  if (relation.attributes & dao::dbRelationUpdateCascade) {
    std::string sets;
    for (const RelationFieldDef& field : relation.fields) {
      if (!sets.empty()) sets += ", ";
      sets.append(QuoteName(field.foreignName)).append(" = NEW.").append(QuoteName(field.name));
    }
    // Each foreign field takes the primary's new value, only for rows that matched the old key and
    // only when some key field really changed.
    sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[3]) + " AFTER UPDATE OF " +
                  Columns(relation, false) + " ON " + primary + " WHEN " + changed + " BEGIN UPDATE " + foreign +
                  " SET " + sets + " WHERE " + Matches(relation, foreign, "OLD", true) + "; END");
  } else {
    // The parentheses are needed: changed joins its terms with OR, and AND binds tighter.
    sql.push_back("CREATE TRIGGER " + ObjectName(relation.name, kSuffixes[3]) + " BEFORE UPDATE OF " +
                  Columns(relation, false) + " ON " + primary + " WHEN (" + changed + ") AND " + children +
                  Raise(kErrRelatedRecordsExist, relation.name));
  }
  return sql;
}

std::vector<std::string> RelationDropSql(std::string_view relation) {
  std::vector<std::string> sql;
  // IF EXISTS lets each drop statement succeed whether or not its object is there.
  sql.push_back("DROP INDEX IF EXISTS " + ObjectName(relation, "Foreign"));
  for (const char* suffix : kSuffixes) sql.push_back("DROP TRIGGER IF EXISTS " + ObjectName(relation, suffix));
  return sql;
}

}  // namespace engine
