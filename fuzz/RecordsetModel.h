// What a table-type recordset over "T" (a long key K under a unique primary
// index, a long V) must show, kept beside the engine: the rows in key order
// and where the cursor stands.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

class RecordsetModel {
 public:
  enum class Place {
    BeforeFirst,  // BOF
    AfterLast,    // EOF
    OnRow,        // on key(), which may have been deleted
    Unknown,      // after a failed Seek or a move on an empty table
  };

  const std::map<std::int32_t, std::int32_t>& Rows() const { return rows_; }
  Place Where() const { return place_; }
  std::int32_t Key() const { return key_; }
  bool OnLiveRow() const { return place_ == Place::OnRow && !deleted_; }

  void Opened();
  // Each returns whether the call must succeed (the engine must then do it);
  // a call that must fail changes nothing.
  bool Add(std::int32_t key, std::int32_t value);
  bool Edit(std::int32_t value);
  bool Delete();
  bool MoveNext();
  bool MovePrevious();
  // False when the table is empty: the answer may then be either.
  bool MoveFirst();
  bool MoveLast();
  void Seek(std::int32_t key);

 private:
  std::map<std::int32_t, std::int32_t> rows_;
  Place place_ = Place::AfterLast;
  std::int32_t key_ = 0;
  bool deleted_ = false;
};
