/*
 * Copies every row's key and value in key order, then opens.
 */
#include "SnapshotModel.h"

SnapshotModel::SnapshotModel(const TableModel& table) {
  for (const auto& [key, row] : table.Rows()) rows_.push_back(Row{key, row.value});
  Open();
}
