/*
 * Keeps rows in a key-ordered map, and each Add stamps its row with a new serial and a rowid one
 * past the largest present.
 */
#include "TableModel.h"

#include <algorithm>

bool TableModel::Add(std::int32_t key, std::int32_t value) {
  if (rows_.count(key)) return false;
  // largest starts at 0, so an empty table gives rowid 1; rowids {1,3} give 4.
  std::int64_t largest = 0;
  for (const auto& [k, row] : rows_) largest = std::max(largest, row.rowid);
  rows_.emplace(key, Row{value, ++serial_, largest + 1});
  return true;
}

// Walks every row, one step per row.
const std::int32_t* TableModel::KeyOfRowid(std::int64_t rowid) const {
  for (const auto& [key, row] : rows_)
    if (row.rowid == rowid) return &key;
  return nullptr;
}

const TableModel::Row* TableModel::Find(std::int32_t key, std::uint32_t serial) const {
  const auto row = rows_.find(key);
  return row != rows_.end() && row->second.serial == serial ? &row->second : nullptr;
}
