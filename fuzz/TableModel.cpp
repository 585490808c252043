#include "TableModel.h"

bool TableModel::Add(std::int32_t key, std::int32_t value) { return rows_.emplace(key, Row{value, ++serial_}).second; }

const TableModel::Row* TableModel::Find(std::int32_t key, std::uint32_t serial) const {
  const auto row = rows_.find(key);
  return row != rows_.end() && row->second.serial == serial ? &row->second : nullptr;
}
