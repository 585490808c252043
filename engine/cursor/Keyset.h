// Keyset: the rows of a dynaset, as the rowids of its table in the order its
// keys statement gave them, read whole when the dynaset opens (8 bytes a
// row, no value) and fixed from then on: rows that others add later are not
// in it; rows added through the dynaset (or a clone of it) are appended.
//
// Each key keeps its index for good, which a bookmark keeps. A key removed
// (the dynaset deleted its row) stays in its place, marked, so indexes and
// bookmarks never shift; moves and counts pass over it. A dynaset and its
// clones share one keyset.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/Sqlite.h"

namespace engine {

class Keyset {
 public:
  // Steps keys (prepared, bound) to its end: its first column is the key.
  static Keyset Read(Statement& keys);

  std::int64_t Size() const { return static_cast<std::int64_t>(keys_.size()); }
  std::int64_t Key(std::int64_t index) const { return keys_[static_cast<std::size_t>(index)]; }
  bool Removed(std::int64_t index) const {
    const auto at = static_cast<std::size_t>(index);
    return at / 64 < removed_.size() && ((removed_[at / 64] >> (at % 64)) & 1U) != 0;
  }
  // Keys not removed.
  std::int64_t Live() const { return Size() - removedCount_; }

  void Remove(std::int64_t index);
  // Appends a key; its index.
  std::int64_t Append(std::int64_t key);

  // The first index at or after `from` (before or at, backward) whose key
  // is not removed.
  std::optional<std::int64_t> LiveFrom(std::int64_t from, bool forward) const;
  // Live keys before index.
  std::int64_t LiveBefore(std::int64_t index) const;
  // The index of the live key at 0-based position.
  std::optional<std::int64_t> LiveAt(std::int64_t position) const;
  // The index of key, or nothing; fast when the keys ascend (a walk in
  // rowid order), a scan otherwise.
  std::optional<std::int64_t> IndexOf(std::int64_t key) const;
  // The keys ascend (each after the one before): a range of them is a
  // range of rowids.
  bool Ascending() const { return ascending_; }

 private:
  std::vector<std::int64_t> keys_;
  std::vector<std::uint64_t> removed_;  // a bit per key
  std::int64_t removedCount_ = 0;
  bool ascending_ = true;
};

}  // namespace engine
