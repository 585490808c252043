/*
 * Keeps the dynaset's own entries beside the shared TableModel and reads each row from the table
 * when asked. Changes are made in the table first, then recorded in the entries, and reported to
 * ListModel through Open, Added and DeletedHere.
 */
#include "DynasetModel.h"

#include <algorithm>

DynasetModel::DynasetModel(TableModel& table) : table_(table) {
  for (const auto& [key, row] : table_.Rows()) keys_.push_back(Entry{key, row.serial, row.rowid, false});
  openSize_ = Size();
  Open();
}

const std::int32_t* DynasetModel::Shown(std::int64_t index) const {
  const Entry& entry = At(index);
  // Matching the serial as well as the key keeps a row added again under a deleted key from
  // passing as the original; failing that, the row holding its rowid is shown.
  if (table_.Find(entry.key, entry.serial)) return &entry.key;
  return table_.KeyOfRowid(entry.rowid);
}

std::int32_t DynasetModel::KeyAt(std::int64_t index) const {
  const std::int32_t* shown = Shown(index);
  return shown ? *shown : At(index).key;
}

bool DynasetModel::RowAt(std::int64_t index, Row* row) const {
  const std::int32_t* shown = Shown(index);
  if (!shown) return false;
  *row = Row{*shown, table_.Rows().at(*shown).value};
  return true;
}

std::int64_t DynasetModel::CountUpTo(std::int64_t visited) const {
  // Keys read at open count only up to visited, while entries added through the dynaset count at
  // once. With LiveBefore(3) 3, Live() 6 and LiveBefore(5) 5, the count is 3 + (6 - 5) = 4.
  return LiveBefore(std::min(visited, openSize_)) + (Live() - LiveBefore(openSize_));
}

std::pair<std::int64_t, std::int64_t> DynasetModel::Count() const {
  return {CountUpTo(VisitedLeast()), CountUpTo(VisitedMost())};
}

bool DynasetModel::Add(std::int32_t key, std::int32_t value) {
  if (!table_.Add(key, value)) return false;
  const TableModel::Row& added = table_.Rows().at(key);
  keys_.push_back(Entry{key, added.serial, added.rowid, false});
  Added();
  return true;
}

void DynasetModel::Edit(std::int32_t value) { table_.Set(Key(), value); }

void DynasetModel::Delete() {
  table_.Erase(Key());
  // The entry stays in keys_, only marked, so indexes of the other entries keep their places.
  keys_[static_cast<std::size_t>(Index())].removed = true;
  DeletedHere();
}
