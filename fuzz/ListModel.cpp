/*
 * Walks a fixed list of entries for the cursor model. Every move skips entries the recordset
 * deleted (Removed), then either lands on a live entry through Land, which also widens how far
 * reads have reached, or parks the place at a boundary through GoTo. Find scans row contents
 * through RowAt and the criterion. Positions count live entries from the start. Open must run only
 * after the subclass's list exists, since it reads Size and Removed.
 */
#include "ListModel.h"

#include <algorithm>

void ListModel::Open() {
  // With no live entry the place keeps its default, Nowhere.
  if (const std::optional<std::int64_t> first = LiveFrom(0, true)) Land(*first);
}

CursorModel::Reading ListModel::Read(Row* row) const {
  // Unknown follows a jump to a deleted bookmark, so the reading is left open.
  if (place_ == Place::Unknown) return Reading::Open;
  if (place_ != Place::OnRow) return Reading::None;
  if (deletedHere_) return Reading::DeletedHere;
  Row read{};
  if (!RowAt(index_, &read)) return Reading::Gone;
  if (row) *row = read;
  return Reading::Row;
}

std::int64_t ListModel::LiveBefore(std::int64_t index) const {
  std::int64_t live = 0;
  for (std::int64_t i = 0; i < index; ++i) live += Removed(i) ? 0 : 1;
  return live;
}

std::optional<std::int64_t> ListModel::LiveFrom(std::int64_t from, bool forward) const {
  for (std::int64_t i = from; i >= 0 && i < Size(); i += forward ? 1 : -1)
    if (!Removed(i)) return i;
  return std::nullopt;
}

void ListModel::Land(std::int64_t index) {
  place_ = Place::OnRow;
  index_ = index;
  deletedHere_ = false;
  // Both bounds only grow: landing on index 4 means at least five entries have been read.
  visitedLeast_ = std::max(visitedLeast_, index + 1);
  visitedMost_ = std::max(visitedMost_, index + 1);
}

bool ListModel::MoveNext() {
  // From Nowhere, AfterLast or Unknown the move fails, and the caller then expects DAO's error.
  if (place_ != Place::OnRow && place_ != Place::BeforeFirst) return false;
  const bool fromStart = place_ == Place::BeforeFirst;
  if (const std::optional<std::int64_t> next = LiveFrom(fromStart ? 0 : index_ + 1, true)) {
    Land(*next);
  } else {
    // Nothing live after BeforeFirst means the list is empty, so both BOF and EOF hold.
    GoTo(fromStart ? Place::Nowhere : Place::AfterLast);
  }
  return true;
}

bool ListModel::MovePrevious() {
  if (place_ != Place::OnRow && place_ != Place::AfterLast) return false;
  const bool fromEnd = place_ == Place::AfterLast;
  // From EOF, as MoveLast.
  if (fromEnd) VisitAll();
  if (const std::optional<std::int64_t> previous = LiveFrom(fromEnd ? Size() - 1 : index_ - 1, false)) {
    Land(*previous);
  } else {
    GoTo(fromEnd ? Place::Nowhere : Place::BeforeFirst);
  }
  return true;
}

bool ListModel::ToEnd(bool last) {
  if (last) VisitAll();
  const std::optional<std::int64_t> end = last ? LiveFrom(Size() - 1, false) : LiveFrom(0, true);
  if (!end) {
    // This fails only if the recordset was already Nowhere; from EOF after Added it succeeds and
    // goes Nowhere.
    const bool wasNowhere = place_ == Place::Nowhere;
    GoTo(Place::Nowhere);
    return !wasNowhere;
  }
  Land(*end);
  return true;
}

// For example, with entries 0-2 and entry 1 removed, index 2 gives position 1.
std::int64_t ListModel::AbsolutePosition() const { return Read(nullptr) == Reading::Row ? LiveBefore(index_) : -1; }

bool ListModel::SetAbsolutePosition(std::int64_t position) {
  if (position < 0) return false;
  for (std::int64_t i = 0, live = 0; i < Size(); ++i) {
    if (Removed(i)) continue;
    if (live++ == position) {
      Land(i);
      return true;
    }
  }
  return false;
}

CursorModel::Mark ListModel::Bookmark() const {
  if (!bookmark_) return Mark::None;
  return Removed(*bookmark_) ? Mark::Deleted : Mark::Live;
}

void ListModel::GoToBookmark() {
  // Callers first check Bookmark(), so bookmark_ is set here.
  if (Removed(*bookmark_)) {
    GoTo(Place::Unknown);
  } else {
    Land(*bookmark_);
  }
}

std::optional<bool> ListModel::Find(FindFrom from, const Criterion& criterion) {
  const bool forward = from == FindFrom::First || from == FindFrom::Next;
  std::optional<std::int64_t> start;
  switch (from) {
    case FindFrom::First: start = 0; break;
    case FindFrom::Last: start = Size() - 1; break;
    // From any other place, start stays empty, the loop never runs and the place is unchanged.
    case FindFrom::Next:
      if (place_ == Place::OnRow) start = index_ + 1;
      if (place_ == Place::BeforeFirst) start = 0;
      break;
    case FindFrom::Previous:
      if (place_ == Place::OnRow) start = index_ - 1;
      if (place_ == Place::AfterLast) start = Size() - 1;
      break;
  }
  // Found or not, the search may have read every entry.
  visitedMost_ = Size();
  for (std::int64_t i = start.value_or(-1); start && i >= 0 && i < Size(); i += forward ? 1 : -1) {
    Row row{};
    // RowAt false (deleted by someone else) meets no criterion.
    if (Removed(i) || !RowAt(i, &row) || !criterion.Meets(row.key, row.value)) continue;
    Land(i);
    return true;
  }
  return false;
}
