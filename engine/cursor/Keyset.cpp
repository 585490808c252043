/*
 * Builds and queries the keyset. Read and Append fill keys_ in order. Remove marks a key by
 * setting its bit in removed_, a bitmap of 64-bit words, and bumps removedCount_, so every index
 * stays where it was. LiveFrom, LiveBefore and LiveAt skip or count the marked keys. IndexOf uses
 * a binary search only while ascending_ has held for every key read or appended.
 */
#include "engine/cursor/Keyset.h"

#include <algorithm>
#include <bit>

namespace engine {

Keyset Keyset::Read(Statement& keys) {
  Keyset keyset;
  while (keys.Step()) {
    const std::int64_t key = keys.Int64(0);
    // ascending_ turns false at the first key not strictly above the one before it (for example 3,
    // 5, 5). Nothing sets it back to true, so from then on IndexOf scans.
    if (!keyset.keys_.empty() && key <= keyset.keys_.back()) keyset.ascending_ = false;
    keyset.keys_.push_back(key);
  }
  keys.Reset();
  return keyset;
}

void Keyset::Remove(std::int64_t index) {
  // Returning early on a key already removed keeps removedCount_ at one count per key, so Live()
  // stays right.
  if (Removed(index)) return;
  const auto at = static_cast<std::size_t>(index);
  // The bitmap grows only up to the word that holds index, filled with zeros. Index 130 lands in
  // word 2, bit 2. Removed treats words past the end as all live.
  if (removed_.size() <= at / 64) removed_.resize(at / 64 + 1, 0);
  removed_[at / 64] |= std::uint64_t{1} << (at % 64);
  ++removedCount_;
}

std::int64_t Keyset::Append(std::int64_t key) {
  if (!keys_.empty() && key <= keys_.back()) ascending_ = false;
  keys_.push_back(key);
  return Size() - 1;
}

std::optional<std::int64_t> Keyset::LiveFrom(std::int64_t from, bool forward) const {
  // Stepping past either end (below 0 or at Size()) ends the walk with nothing found.
  for (std::int64_t index = from; index >= 0 && index < Size(); index += forward ? 1 : -1)
    if (!Removed(index)) return index;
  return std::nullopt;
}

std::int64_t Keyset::LiveBefore(std::int64_t index) const {
  std::int64_t removed = 0;
  const auto end = static_cast<std::size_t>(index);
  for (std::size_t word = 0; word < removed_.size() && word * 64 < end; ++word) {
    std::uint64_t bits = removed_[word];
    // The word that straddles index keeps only the bits below it. For index 70, word 1 keeps its
    // low 6 bits (70 % 64). For index 128, word 1 counts whole and word 2 is never read.
    if ((word + 1) * 64 > end) bits &= (std::uint64_t{1} << (end % 64)) - 1;
    removed += std::popcount(bits);
  }
  return index - removed;
}

std::optional<std::int64_t> Keyset::LiveAt(std::int64_t position) const {
  if (position < 0 || position >= Live()) return std::nullopt;
  // When nothing is removed, the position is the index.
  if (removedCount_ == 0) return position;
  // Whole words first, then the key within the last.
  std::int64_t left = position;
  std::size_t word = 0;
  for (; word * 64 < keys_.size(); ++word) {
    const std::uint64_t bits = word < removed_.size() ? removed_[word] : 0;
    // The last word may hold fewer than 64 keys. With 130 keys, word 2 holds 2.
    const std::int64_t inWord = std::min<std::int64_t>(64, Size() - static_cast<std::int64_t>(word * 64));
    const std::int64_t live = inWord - std::popcount(bits);
    // The loop stops at the word that holds the wanted key, and left is then its rank among that
    // word's live keys. For position 70 with 3 removals in word 0, word 0 has 61 live keys, so
    // left becomes 9. The scan below then returns the tenth live index from 64.
    if (left < live) break;
    left -= live;
  }
  for (std::int64_t index = static_cast<std::int64_t>(word * 64); index < Size(); ++index) {
    if (Removed(index)) continue;
    if (left-- == 0) return index;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Keyset::IndexOf(std::int64_t key) const {
  if (ascending_) {
    // lower_bound is valid here only because the keys strictly ascend.
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (found == keys_.end() || *found != key) return std::nullopt;
    return found - keys_.begin();
  }
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return std::nullopt;
  return found - keys_.begin();
}

}  // namespace engine
