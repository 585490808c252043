/*
 * Models a table-type recordset's place over a TableModel that other models may change at the same
 * time. The place is place_ plus, when OnRow, the key and serial of the row it landed on. Each
 * move looks up its neighbour from that key in the live map, so moves still work after that row is
 * erased. Land and GoTo are the only ways the place changes, and both clear deletedHere_, which
 * Delete sets.
 */
#include "RecordsetModel.h"

#include <iterator>

RecordsetModel::RecordsetModel(TableModel& table) : table_(table) {
  // An empty table leaves place_ at its default, Nowhere.
  if (!table_.Rows().empty()) Land(table_.Rows().begin());
}

void RecordsetModel::Land(std::map<std::int32_t, TableModel::Row>::const_iterator row) {
  place_ = Place::OnRow;
  key_ = row->first;
  serial_ = row->second.serial;
  deletedHere_ = false;
}

// Checks run in order: Unknown gives Open, any other non-row place gives None, this recordset's
// own delete gives DeletedHere, and a row erased or re-added elsewhere (a serial mismatch) gives
// Open; row may be null.
CursorModel::Reading RecordsetModel::Read(Row* row) const {
  if (place_ == Place::Unknown) return Reading::Open;
  if (place_ != Place::OnRow) return Reading::None;
  if (deletedHere_) return Reading::DeletedHere;
  const TableModel::Row* live = table_.Find(key_, serial_);
  if (!live) return Reading::Open;
  if (row) *row = Row{key_, live->value};
  return Reading::Row;
}

std::pair<std::int64_t, std::int64_t> RecordsetModel::Count() const {
  const auto rows = static_cast<std::int64_t>(table_.Rows().size());
  return {rows, rows};
}

// rows_.at throws if key_ is no longer in the table.
void RecordsetModel::Edit(std::int32_t value) { table_.Set(key_, value); }

void RecordsetModel::Delete() {
  table_.Erase(key_);
  deletedHere_ = true;
}

bool RecordsetModel::Add(std::int32_t key, std::int32_t value) {
  if (!table_.Add(key, value)) return false;
  // From Nowhere an added row makes the place AfterLast, so MovePrevious reaches it: on an empty
  // table, Add(5) then MovePrevious lands on 5.
  if (place_ == Place::Nowhere) GoTo(Place::AfterLast);
  return true;
}

bool RecordsetModel::MoveNext() {
  if (place_ != Place::OnRow && place_ != Place::BeforeFirst) return false;
  const auto& rows = table_.Rows();
  // From a key whose row is gone, or was added again, the next key: each row
  // is visited once.
  const auto next = place_ == Place::BeforeFirst ? rows.begin() : rows.upper_bound(key_);
  if (next != rows.end()) {
    Land(next);
  } else {
    // With no row after, BeforeFirst becomes Nowhere, because the table is empty, and OnRow
    // becomes AfterLast.
    GoTo(place_ == Place::BeforeFirst ? Place::Nowhere : Place::AfterLast);
  }
  return true;
}

bool RecordsetModel::MovePrevious() {
  if (place_ != Place::OnRow && place_ != Place::AfterLast) return false;
  const auto& rows = table_.Rows();
  // lower_bound finds the first key not below key_, so its predecessor is strictly below: with
  // rows {1,4}, a move back from erased key 3 lands on 1.
  const auto below = place_ == Place::AfterLast ? rows.end() : rows.lower_bound(key_);
  if (below != rows.begin()) {
    Land(std::prev(below));
  } else {
    GoTo(place_ == Place::AfterLast ? Place::Nowhere : Place::BeforeFirst);
  }
  return true;
}

bool RecordsetModel::ToEnd(bool last) {
  const auto& rows = table_.Rows();
  if (rows.empty()) {
    const bool wasNowhere = place_ == Place::Nowhere;
    GoTo(Place::Nowhere);
    // False only when the table is empty and the place was already Nowhere.
    return !wasNowhere;
  }
  Land(last ? std::prev(rows.end()) : rows.begin());
  return true;
}

std::optional<bool> RecordsetModel::Seek(Comparison comparison, std::int32_t key) {
  const auto& rows = table_.Rows();
  auto found = rows.end();
  switch (comparison) {
    case Comparison::Equal: found = rows.find(key); break;
    case Comparison::GreaterEqual: found = rows.lower_bound(key); break;
    case Comparison::Greater: found = rows.upper_bound(key); break;
    case Comparison::LessEqual:
    case Comparison::Less: {
      // Less takes the row before the first key >= key, LessEqual the row before the first key >
      // key: with rows {2,5} and key 5, they give 2 and 5.
      const auto bound = comparison == Comparison::Less ? rows.lower_bound(key) : rows.upper_bound(key);
      if (bound != rows.begin()) found = std::prev(bound);
      break;
    }
  }
  if (found == rows.end()) {
    GoTo(Place::Unknown);
    return false;
  }
  Land(found);
  return true;
}

std::int64_t RecordsetModel::AbsolutePosition() const {
  if (!OnLiveRow()) return -1;
  return std::distance(table_.Rows().begin(), table_.Rows().find(key_));
}

bool RecordsetModel::SetAbsolutePosition(std::int64_t position) {
  const auto& rows = table_.Rows();
  if (position < 0 || position >= static_cast<std::int64_t>(rows.size())) return false;
  Land(std::next(rows.begin(), static_cast<std::ptrdiff_t>(position)));
  return true;
}

void RecordsetModel::KeepBookmark() { bookmark_ = Marked{key_, serial_}; }

CursorModel::Mark RecordsetModel::Bookmark() const {
  if (!bookmark_) return Mark::None;
  // A bookmark of a row that is gone is not checked.
  return table_.Find(bookmark_->key, bookmark_->serial) ? Mark::Live : Mark::Open;
}

void RecordsetModel::GoToBookmark() { Land(table_.Rows().find(bookmark_->key)); }
