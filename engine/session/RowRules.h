// The rules of a table's fields that SQLite's schema does not hold and the
// engine checks where recordsets write rows (Required, AllowZeroLength, a
// text's size, the fields of a primary or required index, the validation
// rules of fields and table: Validation.h), for the rows an
// SQL statement writes: a temporary trigger on the table for the
// statement's run (RowRules::Guard), so that rows written by recordsets pay
// nothing for it.
//
// A row that breaks a rule stops the statement with DAO's number (3314,
// 3315, 3163, 3058, 3317, 3316 with the rule's text; the change is undone by the caller's savepoint) or, when
// failing rows are to be left out (Execute without dbFailOnError), is
// skipped as a row that breaks a key is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"

namespace engine {

class DatabaseFile;

class RowRules {
 public:
  // The trigger for table: before each INSERT. Empty SQL when no rule
  // applies.
  static std::string TriggerSql(const TableSchema& table, bool skipFailingRows);
  // The trigger for an UPDATE that sets columns: before each row, the
  // validation rules of those fields and the table's (Validation.h); empty
  // SQL when none applies.
  static std::string UpdateTriggerSql(const TableSchema& table, const std::vector<std::string>& columns,
                                      bool skipFailingRows);
  // The triggers that hold table's rules for the rows another connection
  // writes through a link (FileLinkModule.h), whose writes set every field:
  // before each INSERT and each UPDATE, named apart from Guard's. None when
  // no rule applies.
  static std::vector<std::string> LinkTriggersSql(const TableSchema& table);
  // The rules of the fields an UPDATE sets, for the statement's own SQL
  // (sql::FieldRule): cheaper than a trigger's run per row.
  static std::vector<sql::FieldRule> UpdateRules(const TableSchema& table, const std::vector<std::string>& columns);

  // The rule a failure of SQLite's reports (its message as the trigger
  // raised it), or nothing when it is none of these.
  static std::optional<DaoException> Broken(const DaoException& failure);

  // The trigger in place from here to Release (made in the caller's
  // savepoint: when the statement fails, rolling that back takes the
  // trigger too, and the destructor only makes sure).
  class Guard {
   public:
    Guard(DatabaseFile& file, const std::string& triggerSql);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();
    // Drops the trigger; throws when SQLite cannot.
    void Release();

   private:
    void Drop();

    DatabaseFile& file_;
    bool made_ = false;
  };
};

}  // namespace engine
