#include "RecordsetModel.h"

void RecordsetModel::Opened() {
  deleted_ = false;
  if (rows_.empty()) {
    place_ = Place::AfterLast;
  } else {
    place_ = Place::OnRow;
    key_ = rows_.begin()->first;
  }
}

bool RecordsetModel::Add(std::int32_t key, std::int32_t value) {
  // The record that was current stays current.
  return rows_.emplace(key, value).second;
}

bool RecordsetModel::Edit(std::int32_t value) {
  if (!OnLiveRow()) return false;
  rows_[key_] = value;
  return true;
}

bool RecordsetModel::Delete() {
  if (!OnLiveRow()) return false;
  rows_.erase(key_);
  deleted_ = true;
  return true;
}

bool RecordsetModel::MoveNext() {
  if (place_ == Place::AfterLast || place_ == Place::Unknown) return false;
  const auto next = place_ == Place::BeforeFirst ? rows_.begin() : rows_.upper_bound(key_);
  deleted_ = false;
  if (next == rows_.end()) {
    place_ = Place::AfterLast;
  } else {
    place_ = Place::OnRow;
    key_ = next->first;
  }
  return true;
}

bool RecordsetModel::MovePrevious() {
  if (place_ == Place::BeforeFirst || place_ == Place::Unknown) return false;
  auto below = place_ == Place::AfterLast ? rows_.end() : rows_.lower_bound(key_);
  deleted_ = false;
  if (below == rows_.begin()) {
    place_ = Place::BeforeFirst;
  } else {
    --below;
    place_ = Place::OnRow;
    key_ = below->first;
  }
  return true;
}

bool RecordsetModel::MoveFirst() {
  deleted_ = false;
  if (rows_.empty()) {
    place_ = Place::Unknown;
    return false;
  }
  place_ = Place::OnRow;
  key_ = rows_.begin()->first;
  return true;
}

bool RecordsetModel::MoveLast() {
  deleted_ = false;
  if (rows_.empty()) {
    place_ = Place::Unknown;
    return false;
  }
  place_ = Place::OnRow;
  key_ = rows_.rbegin()->first;
  return true;
}

void RecordsetModel::Seek(std::int32_t key) {
  deleted_ = false;
  if (rows_.count(key) != 0) {
    place_ = Place::OnRow;
    key_ = key;
  } else {
    place_ = Place::Unknown;
  }
}
