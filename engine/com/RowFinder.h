// RowFinder: a Find's criteria (a condition in the engine's SQL) made ready
// to test a recordset's rows.
//
// Two ways, chosen once per criteria:
// - by rowid, for a dynaset whose criteria names only fields that are its
//   table's own columns: one statement gives the next (or previous) rowid
//   after a given one whose row meets the criteria, so SQLite uses the
//   table's indexes and a Find reads only the rows that match;
// - row by row, for everything else: the criteria is one expression whose
//   fields are parameters, bound from each row's values in turn.
// A name that is no field of the recordset gives 3070, a malformed criteria
// 3075 (Parser.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/DatabaseFile.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class RowFinder {
 public:
  // The table under a dynaset's rows: its definition, and for each of the
  // recordset's fields the table's field it shows (-1: an expression).
  struct Base {
    const TableSchema* table = nullptr;
    const std::vector<int>* baseField = nullptr;  // empty: the table's own fields
  };

  RowFinder(DatabaseFile& file, const TableSchema& fields, const std::string& criteria, Base base);

  const std::string& Criteria() const { return criteria_; }
  bool ByRowid() const { return static_cast<bool>(byRowidForward_); }

  // By rowid: the first rowid from `from` on (forward) or back (backward)
  // whose row meets the criteria. The statement is left on the row found,
  // and a search from just after it steps on from there (FindNext after
  // FindNext walks the matches as one SELECT), unless it was reset
  // meanwhile (a write, a commit: the cursor that holds it as Found gives
  // it up: DynasetCursor::StandOnFound). When the recordset's fields are
  // the table's own (WholeRows), the statement selects the row too
  // ("rowid, *"), for the cursor to read the row from. Only the statement
  // of the latest search's direction is left on a row.
  std::optional<std::int64_t> NextRowid(std::int64_t from, bool forward);
  Statement& Found(bool forward) { return forward ? byRowidForward_ : byRowidBackward_; }
  bool WholeRows() const { return wholeRows_; }

  // Row by row: whether the row whose field i row.Column(i) reads meets it.
  template <class Row>
  bool Matches(Row& row) {
    statement_.Reset();
    for (std::size_t slot = 0; slot < slotField_.size(); ++slot)
      BindView(static_cast<int>(slot + 1), row.Column(slotField_[slot]));
    return Met();
  }

 private:
  void BindView(int slot, const ValueView& value);
  bool Met();

  DatabaseFile& file_;
  std::string criteria_;
  Statement statement_;         // row by row: "SELECT <criteria>"
  std::vector<int> slotField_;  // parameter ?n+1 is field slotField_[n]
  Statement byRowidForward_, byRowidBackward_;
  bool wholeRows_ = false;  // they select the row after its rowid
  std::optional<std::int64_t> next_[2];  // where each statement would go on
};

}  // namespace engine
