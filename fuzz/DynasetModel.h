// What a dynaset over "T" must show (ListModel.h): the keys of the table's
// rows when it opened, in key order, each row read as the table holds it
// now.
//
// Rules: rows that others (another recordset, SQL) add later are not in it;
// rows added through it are appended at its end, whatever their key. A row
// it deletes is passed over by moves; a row someone else deletes stays
// among its keys, moves land on it and reading, editing or deleting it
// gives 3167 (a row added again with the deleted one's key is another row).
// Edit and a change by someone else are both seen at the next read. The
// dynaset keeps rowids: where a row added later took a deleted row's rowid
// (the table's largest, TableModel.h), its key shows the new row (a limit
// the engine documents), twice when the dynaset added that row itself.
// RecordCount: the keys read at open up to the furthest one visited, and
// the rows added through it, less those deleted through it (every key after
// MoveLast).
#pragma once

#include <cstdint>
#include <vector>

#include "ListModel.h"
#include "TableModel.h"

class DynasetModel final : public ListModel {
 public:
  explicit DynasetModel(TableModel& table);

  std::pair<std::int64_t, std::int64_t> Count() const override;
  bool Updatable() const override { return true; }
  bool Add(std::int32_t key, std::int32_t value) override;
  void Edit(std::int32_t value) override;
  void Delete() override;

 private:
  std::int64_t Size() const override { return static_cast<std::int64_t>(keys_.size()); }
  std::int32_t KeyAt(std::int64_t index) const override;
  bool Removed(std::int64_t index) const override { return At(index).removed; }
  bool RowAt(std::int64_t index, Row* row) const override;
  // RecordCount once the keys before visited were visited.
  std::int64_t CountUpTo(std::int64_t visited) const;

  struct Entry {
    std::int32_t key;
    std::uint32_t serial;  // the row's (TableModel::Row)
    std::int64_t rowid;
    bool removed;  // deleted through the dynaset
  };
  // The key of the row the entry shows now: its own, or that of the row
  // that took its rowid; null when there is none.
  const std::int32_t* Shown(std::int64_t index) const;
  const Entry& At(std::int64_t index) const { return keys_[static_cast<std::size_t>(index)]; }

  TableModel& table_;
  std::vector<Entry> keys_;
  std::int64_t openSize_;  // keys read at open: those after were added through it
};
