#include "RecordsetModel.h"

#include <iterator>

bool TableModel::Add(std::int32_t key, std::int32_t value) { return rows_.emplace(key, Row{value, ++serial_}).second; }

const TableModel::Row* TableModel::Find(std::int32_t key, std::uint32_t serial) const {
  const auto row = rows_.find(key);
  return row != rows_.end() && row->second.serial == serial ? &row->second : nullptr;
}

RecordsetModel::RecordsetModel(TableModel& table) : table_(table) {
  if (!table_.Rows().empty()) Land(table_.Rows().begin());
}

void RecordsetModel::Land(std::map<std::int32_t, TableModel::Row>::const_iterator row) {
  place_ = Place::OnRow;
  key_ = row->first;
  serial_ = row->second.serial;
  deletedHere_ = false;
}

bool RecordsetModel::Edit(std::int32_t value) {
  if (!OnLiveRow()) return false;
  table_.Set(key_, value);
  return true;
}

bool RecordsetModel::Delete() {
  if (!OnLiveRow()) return false;
  table_.Erase(key_);
  deletedHere_ = true;
  return true;
}

bool RecordsetModel::Add(std::int32_t key, std::int32_t value) {
  if (!table_.Add(key, value)) return false;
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
    GoTo(place_ == Place::BeforeFirst ? Place::Nowhere : Place::AfterLast);
  }
  return true;
}

bool RecordsetModel::MovePrevious() {
  if (place_ != Place::OnRow && place_ != Place::AfterLast) return false;
  const auto& rows = table_.Rows();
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
    return !wasNowhere;
  }
  Land(last ? std::prev(rows.end()) : rows.begin());
  return true;
}

bool RecordsetModel::MoveFirst() { return ToEnd(false); }
bool RecordsetModel::MoveLast() { return ToEnd(true); }

bool RecordsetModel::Move(int rows) {
  if (rows == 0) return OnLiveRow();
  if (rows > 0 ? place_ != Place::OnRow && place_ != Place::BeforeFirst
               : place_ != Place::OnRow && place_ != Place::AfterLast)
    return false;
  for (int left = rows > 0 ? rows : -rows; left > 0 && (rows > 0 ? MoveNext() : MovePrevious()); --left) {
  }
  return true;
}

bool RecordsetModel::Seek(Comparison comparison, std::int32_t key) {
  const auto& rows = table_.Rows();
  auto found = rows.end();
  switch (comparison) {
    case Comparison::Equal: found = rows.find(key); break;
    case Comparison::GreaterEqual: found = rows.lower_bound(key); break;
    case Comparison::Greater: found = rows.upper_bound(key); break;
    case Comparison::LessEqual:
    case Comparison::Less: {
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

bool RecordsetModel::KeepBookmark() {
  if (!OnLiveRow()) return false;
  bookmark_ = Mark{key_, serial_};
  return true;
}

void RecordsetModel::GoToBookmark() { Land(table_.Rows().find(bookmark_->key)); }
