// What a table-type recordset over "T" must show (CursorModel.h): where it
// stands in the table's rows (TableModel.h), in key order.
//
// The rule the engine's cursor follows (engine/cursor/TableCursor.h): a recordset's
// place is a key. After its row is deleted the place stays, and a move goes
// to the row after (or before) that key; a row added again with the same key
// takes the deleted row's place and is not visited again. What a row that
// another recordset deleted (perhaps adding its key again) gives when it is
// read, edited or deleted is not checked; a failed Seek leaves the place
// Unknown (DAO leaves the current record undefined).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "CursorModel.h"
#include "TableModel.h"

class RecordsetModel final : public CursorModel {
 public:
  // Opened on the table as it is: on its first row, or Nowhere.
  explicit RecordsetModel(TableModel& table);

  Place Where() const override { return place_; }
  std::int32_t Key() const override { return key_; }
  Reading Read(Row* row) const override;
  std::pair<std::int64_t, std::int64_t> Count() const override;
  bool Empty() const override { return table_.Rows().empty(); }
  bool Updatable() const override { return true; }

  bool Add(std::int32_t key, std::int32_t value) override;
  void Edit(std::int32_t value) override;
  void Delete() override;
  bool MoveNext() override;
  bool MovePrevious() override;
  bool MoveFirst() override { return ToEnd(false); }
  bool MoveLast() override { return ToEnd(true); }
  std::int64_t AbsolutePosition() const override;
  bool SetAbsolutePosition(std::int64_t position) override;
  // A bookmark leads to its row while that row lives.
  void KeepBookmark() override;
  Mark Bookmark() const override;
  void GoToBookmark() override;
  // True when a row is found; otherwise the place is Unknown.
  std::optional<bool> Seek(Comparison comparison, std::int32_t key) override;

 private:
  // On the very row it landed on, still in the table.
  bool OnLiveRow() const { return place_ == Place::OnRow && !deletedHere_ && table_.Find(key_, serial_); }
  void Land(std::map<std::int32_t, TableModel::Row>::const_iterator row);
  void GoTo(Place place) {
    place_ = place;
    deletedHere_ = false;
  }
  bool ToEnd(bool last);

  struct Marked {
    std::int32_t key;
    std::uint32_t serial;
  };
  TableModel& table_;
  Place place_ = Place::Nowhere;
  std::int32_t key_ = 0;
  std::uint32_t serial_ = 0;
  bool deletedHere_ = false;
  std::optional<Marked> bookmark_;
};
