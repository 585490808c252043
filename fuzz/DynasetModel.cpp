#include "DynasetModel.h"

#include <algorithm>

DynasetModel::DynasetModel(TableModel& table) : table_(table) {
  for (const auto& [key, row] : table_.Rows()) keys_.push_back(Entry{key, row.serial, false});
  openSize_ = Size();
  Open();
}

bool DynasetModel::RowAt(std::int64_t index, Row* row) const {
  const Entry& entry = At(index);
  const TableModel::Row* live = table_.Find(entry.key, entry.serial);
  if (!live) return false;
  *row = Row{entry.key, live->value};
  return true;
}

std::int64_t DynasetModel::CountUpTo(std::int64_t visited) const {
  return LiveBefore(std::min(visited, openSize_)) + (Live() - LiveBefore(openSize_));
}

std::pair<std::int64_t, std::int64_t> DynasetModel::Count() const {
  return {CountUpTo(VisitedLeast()), CountUpTo(VisitedMost())};
}

bool DynasetModel::Add(std::int32_t key, std::int32_t value) {
  if (!table_.Add(key, value)) return false;
  keys_.push_back(Entry{key, table_.Rows().at(key).serial, false});
  Added();
  return true;
}

void DynasetModel::Edit(std::int32_t value) { table_.Set(Key(), value); }

void DynasetModel::Delete() {
  table_.Erase(Key());
  keys_[static_cast<std::size_t>(Index())].removed = true;
  DeletedHere();
}
