// What table-type recordsets over "T" (a long key K under a unique primary
// index, a long V) must show, kept beside the engine: the table's rows in key
// order (TableModel), and for each recordset where it stands
// (RecordsetModel).
//
// The rule the engine's cursor follows (engine/cursor/TableCursor.h): a recordset's
// place is a key. After its row is deleted the place stays, and a move goes
// to the row after (or before) that key; a row added again with the same key
// takes the deleted row's place and is not visited again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

class TableModel {
 public:
  struct Row {
    std::int32_t value;
    std::uint32_t serial;  // which Add made the row: a row added again is another row
  };
  const std::map<std::int32_t, Row>& Rows() const { return rows_; }
  // False when the key is taken.
  bool Add(std::int32_t key, std::int32_t value);
  // The row of key, as long as it is the row made by `serial`.
  const Row* Find(std::int32_t key, std::uint32_t serial) const;
  void Set(std::int32_t key, std::int32_t value) { rows_.at(key).value = value; }
  void Erase(std::int32_t key) { rows_.erase(key); }

 private:
  std::map<std::int32_t, Row> rows_;
  std::uint32_t serial_ = 0;
};

class RecordsetModel {
 public:
  enum class Place {
    OnRow,        // on Key(), whose row may be gone
    BeforeFirst,  // BOF alone
    AfterLast,    // EOF alone
    Nowhere,      // BOF and EOF: opened or moved to an end on an empty table
    Unknown,      // after a failed Seek (DAO leaves the current record undefined)
  };

  // Opened on the table as it is: on its first row, or Nowhere.
  explicit RecordsetModel(TableModel& table);

  Place Where() const { return place_; }
  std::int32_t Key() const { return key_; }
  // On the very row it landed on, still in the table.
  bool OnLiveRow() const { return place_ == Place::OnRow && !deletedHere_ && table_.Find(key_, serial_); }
  // On a row this recordset deleted: DAO's "Record is deleted" until it moves.
  bool OnRowDeletedHere() const { return place_ == Place::OnRow && deletedHere_; }
  // On a row another recordset deleted (perhaps adding its key again): what
  // reading, editing or deleting it gives is not checked.
  bool OnVanishedRow() const { return place_ == Place::OnRow && !deletedHere_ && !table_.Find(key_, serial_); }

  // Each returns whether the call must succeed (the engine must then do it);
  // a call that must fail changes nothing. A move that finds no row sets EOF
  // (forward) or BOF (backward) and keeps the other.
  // The current row stays; a recordset Nowhere is then at EOF.
  bool Add(std::int32_t key, std::int32_t value);
  bool Edit(std::int32_t value);
  bool Delete();
  bool MoveNext();
  bool MovePrevious();
  // On an empty table these go Nowhere and fail when the recordset was
  // Nowhere before (from Unknown, either answer is right).
  bool MoveFirst();
  bool MoveLast();
  // Move(rows): repeated MoveNext (or MovePrevious), stopping at EOF (BOF);
  // Move(0) needs a current row.
  bool Move(int rows);
  enum class Comparison { Equal, GreaterEqual, Greater, LessEqual, Less };
  // True when a row is found (NoMatch false); otherwise the place is Unknown.
  bool Seek(Comparison comparison, std::int32_t key);
  // AbsolutePosition: the 0-based place of the current row, -1 with none.
  std::int64_t AbsolutePosition() const;
  bool SetAbsolutePosition(std::int64_t position);
  // A bookmark of the current row, kept while that row lives.
  bool KeepBookmark();
  bool HasLiveBookmark() const { return bookmark_ && table_.Find(bookmark_->key, bookmark_->serial); }
  void GoToBookmark();

 private:
  void Land(std::map<std::int32_t, TableModel::Row>::const_iterator row);
  void GoTo(Place place) {
    place_ = place;
    deletedHere_ = false;
  }
  bool ToEnd(bool last);

  struct Mark {
    std::int32_t key;
    std::uint32_t serial;
  };
  TableModel& table_;
  Place place_ = Place::Nowhere;
  std::int32_t key_ = 0;
  std::uint32_t serial_ = 0;
  bool deletedHere_ = false;
  std::optional<Mark> bookmark_;
};
