// What a recordset on "T" must show, whatever its type: the calls through
// which the fuzzer (RecordsetFuzz.cpp) follows a table-type recordset
// (RecordsetModel.h), a dynaset (DynasetModel.h) and a snapshot
// (SnapshotModel.h), each beside the table's rows (TableModel.h).
//
// A call that changes the model follows the engine's call of the same name
// and answers whether that call must have succeeded; one that must fail
// changes nothing. Where DAO leaves an answer open the model says so (Place
// Unknown, Reading Open, Mark Open): the fuzzer then checks nothing of it,
// and does not make a call whose outcome the model could not follow.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "Criteria.h"

class CursorModel {
 public:
  enum class Place {
    OnRow,        // on Key(), whose row may be gone
    BeforeFirst,  // BOF alone
    AfterLast,    // EOF alone
    Nowhere,      // BOF and EOF: opened or moved to an end with no row
    Unknown,      // DAO leaves the current record undefined
  };
  // What reading the current record gives (Collect, Edit, Delete, Move 0).
  enum class Reading {
    Row,          // the row Read() fills in
    DeletedHere,  // 3167: this recordset deleted it
    Gone,         // 3167: someone else deleted it
    None,         // no current record
    Open,         // not checked
  };
  // Where setting the bookmark kept by KeepBookmark() leads.
  enum class Mark {
    None,     // none kept
    Live,     // to its row
    Deleted,  // 3167, and the current record is undefined
    Open,     // not checked
  };
  enum class Comparison { Equal, GreaterEqual, Greater, LessEqual, Less };
  enum class FindFrom { First, Last, Next, Previous };
  struct Row {
    std::int32_t key;
    std::int32_t value;
  };

  CursorModel() = default;
  CursorModel(const CursorModel&) = delete;
  CursorModel& operator=(const CursorModel&) = delete;
  virtual ~CursorModel() = default;

  virtual Place Where() const = 0;
  // The current row's key (Where() is OnRow).
  virtual std::int32_t Key() const = 0;
  // row: filled in when the answer is Row.
  virtual Reading Read(Row* row) const = 0;
  // RecordCount lies from first to second.
  virtual std::pair<std::int64_t, std::int64_t> Count() const = 0;
  // No row that a move could land on.
  virtual bool Empty() const = 0;
  // AddNew, Edit and Delete are allowed; otherwise each gives 3027.
  virtual bool Updatable() const = 0;

  // AddNew + Update: false when the key is taken (3022). The current row
  // stays; a recordset Nowhere is then at EOF.
  virtual bool Add(std::int32_t key, std::int32_t value) = 0;
  // Edit + Update, and Delete, of the current row: only when Read() gives Row.
  virtual void Edit(std::int32_t value) = 0;
  virtual void Delete() = 0;

  // A move that finds no row sets EOF (forward) or BOF (backward) and keeps
  // the other; MoveNext at EOF and MovePrevious at BOF fail.
  virtual bool MoveNext() = 0;
  virtual bool MovePrevious() = 0;
  // With no row they go Nowhere, and fail when the recordset was Nowhere.
  virtual bool MoveFirst() = 0;
  virtual bool MoveLast() = 0;
  // Move(rows): MoveNext (MovePrevious) repeated, stopping at EOF (BOF);
  // Move(0) reads the current record and needs one (Read() gives Row).
  bool Move(int rows);

  // AbsolutePosition: the 0-based place of the current row, -1 with none
  // (asked only when Read() is neither Gone nor Open).
  virtual std::int64_t AbsolutePosition() const = 0;
  virtual bool SetAbsolutePosition(std::int64_t position) = 0;
  // Bookmark: of the current row (Read() gives Row).
  virtual void KeepBookmark() = 0;
  virtual Mark Bookmark() const = 0;
  // Bookmark = the kept one (Bookmark() Live or Deleted).
  virtual void GoToBookmark() = 0;

  // Seek and Find: nothing when the recordset does not offer them (3251);
  // otherwise whether a row was found (NoMatch False).
  virtual std::optional<bool> Seek(Comparison, std::int32_t) { return std::nullopt; }
  virtual std::optional<bool> Find(FindFrom, const Criterion&) { return std::nullopt; }
};
