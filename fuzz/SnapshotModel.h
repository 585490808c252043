// What a snapshot over "T" must show (ListModel.h): the table's rows as
// they were when it opened, in key order; no later change is seen, and it
// is never updatable (AddNew, Edit and Delete give 3027). RecordCount: the
// rows read so far, at least up to the furthest one visited (every row
// after MoveLast).
#pragma once

#include <cstdint>
#include <vector>

#include "ListModel.h"
#include "TableModel.h"

class SnapshotModel final : public ListModel {
 public:
  explicit SnapshotModel(const TableModel& table);

  std::pair<std::int64_t, std::int64_t> Count() const override { return {VisitedLeast(), Size()}; }
  bool Updatable() const override { return false; }
  // Never asked: a snapshot is not updatable.
  bool Add(std::int32_t, std::int32_t) override { return false; }
  void Edit(std::int32_t) override {}
  void Delete() override {}

 private:
  std::int64_t Size() const override { return static_cast<std::int64_t>(rows_.size()); }
  std::int32_t KeyAt(std::int64_t index) const override { return rows_[static_cast<std::size_t>(index)].key; }
  bool Removed(std::int64_t) const override { return false; }
  bool RowAt(std::int64_t index, Row* row) const override {
    *row = rows_[static_cast<std::size_t>(index)];
    return true;
  }

  std::vector<Row> rows_;
};
