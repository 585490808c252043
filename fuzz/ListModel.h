// What a recordset whose rows are a list fixed when it opens must show
// (CursorModel.h): a dynaset's keys (DynasetModel.h) or a snapshot's rows
// (SnapshotModel.h), in key order. The kinds tell what each entry reads
// as, which entries the recordset deleted itself (moves pass over them)
// and how RecordCount grows; the place, the moves, positions, bookmarks and
// Find are this list's.
//
// Rules: a bookmark is an entry's index, and setting one that the
// recordset deleted gives 3167 and leaves the current record undefined.
// AbsolutePosition counts the entries not deleted through the recordset.
// Find looks from the first (last) entry, or from the one after (before)
// the current one, at the rows that meet the criteria (a row someone else
// deleted meets nothing); with no match the current record stays what it
// was. VisitedLeast() and VisitedMost() bound how far the recordset has
// read (for RecordCount): each landing reads up to its entry, MoveLast to
// the end, and a Find may have read on to the end.
#pragma once

#include <cstdint>
#include <optional>

#include "CursorModel.h"

class ListModel : public CursorModel {
 public:
  Place Where() const override { return place_; }
  std::int32_t Key() const override { return KeyAt(index_); }
  Reading Read(Row* row) const override;
  bool Empty() const override { return Live() == 0; }

  bool MoveNext() override;
  bool MovePrevious() override;
  bool MoveFirst() override { return ToEnd(false); }
  bool MoveLast() override { return ToEnd(true); }
  std::int64_t AbsolutePosition() const override;
  bool SetAbsolutePosition(std::int64_t position) override;
  void KeepBookmark() override { bookmark_ = index_; }
  Mark Bookmark() const override;
  void GoToBookmark() override;
  std::optional<bool> Find(FindFrom from, const Criterion& criterion) override;

 protected:
  // The list's entries: how many, each one's key, whether the recordset
  // deleted it, and its row as it reads now (false: someone else deleted it).
  virtual std::int64_t Size() const = 0;
  virtual std::int32_t KeyAt(std::int64_t index) const = 0;
  virtual bool Removed(std::int64_t index) const = 0;
  virtual bool RowAt(std::int64_t index, Row* row) const = 0;

  // Opened: on the first entry, or Nowhere (the kinds call it once their list is made).
  void Open();
  std::int64_t Index() const { return index_; }
  // Entries before index that the recordset did not delete.
  std::int64_t LiveBefore(std::int64_t index) const;
  std::int64_t Live() const { return LiveBefore(Size()); }
  std::int64_t VisitedLeast() const { return visitedLeast_; }
  std::int64_t VisitedMost() const { return visitedMost_; }
  // The current entry was deleted through the recordset: "Record is
  // deleted" until it moves.
  void DeletedHere() { deletedHere_ = true; }
  // Added: a recordset Nowhere is then at EOF.
  void Added() {
    if (place_ == Place::Nowhere) GoTo(Place::AfterLast);
  }

 private:
  std::optional<std::int64_t> LiveFrom(std::int64_t from, bool forward) const;
  void Land(std::int64_t index);
  void GoTo(Place place) {
    place_ = place;
    deletedHere_ = false;
  }
  void VisitAll() { visitedLeast_ = visitedMost_ = Size(); }
  bool ToEnd(bool last);

  Place place_ = Place::Nowhere;
  std::int64_t index_ = 0;
  bool deletedHere_ = false;
  std::int64_t visitedLeast_ = 0;
  std::int64_t visitedMost_ = 0;
  std::optional<std::int64_t> bookmark_;
};
