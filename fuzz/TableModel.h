// The rows of "T" (a long key K under a unique primary index, a long V) as
// the recordsets' models know them: in key order, each with the Add that
// made it, so that a row deleted and added again with its key is another
// row. Each row has the rowid SQLite gives it: one more than the largest
// of the rows there (1 in an empty table), so the rowid of the row with the
// largest one comes back once that row is deleted.
#pragma once

#include <cstdint>
#include <map>

class TableModel {
 public:
  struct Row {
    std::int32_t value;
    std::uint32_t serial;  // which Add made the row: a row added again is another row
    std::int64_t rowid;
  };
  const std::map<std::int32_t, Row>& Rows() const { return rows_; }
  // False when the key is taken.
  bool Add(std::int32_t key, std::int32_t value);
  // The row of key, as long as it is the row made by `serial`.
  const Row* Find(std::int32_t key, std::uint32_t serial) const;
  // The key of the row that has rowid now, or null.
  const std::int32_t* KeyOfRowid(std::int64_t rowid) const;
  void Set(std::int32_t key, std::int32_t value) { rows_.at(key).value = value; }
  void Erase(std::int32_t key) { rows_.erase(key); }

 private:
  std::map<std::int32_t, Row> rows_;
  std::uint32_t serial_ = 0;
};
