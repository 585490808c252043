// Finds a field's position by name, without regard to ASCII case, through a
// hash of the folded UTF-16 name: no allocation per lookup.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldLookup {
 public:
  explicit FieldLookup(const std::vector<std::string>& utf8Names);
  // The position of the field, or -1. The field found last is tried first
  // (a loop that sets the same field row after row finds it at once, most
  // often by one comparison of the name as it was given).
  int Find(std::u16string_view name) const {
    return name.size() == lastSpelling_.size() && SameUnits(name.data(), lastSpelling_.data(), name.size())
               ? lastHit_
               : FindByHash(name);
  }

 private:
  // a[0, n) == b[0, n), four units at a time (names are short: no call).
  static bool SameUnits(const char16_t* a, const char16_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      if (x != y) return false;
    }
    for (; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  int FindByHash(std::u16string_view name) const;
  static std::uint64_t Hash(std::u16string_view name);
  struct Entry {
    std::uint64_t hash;
    std::u16string folded;
  };
  static bool Matches(const Entry& entry, std::u16string_view name);

  std::vector<Entry> entries_;
  mutable int lastHit_ = -1;
  // The spelling that found entries_[lastHit_] last: the same spelling
  // again matches it exactly, without folding.
  mutable std::u16string lastSpelling_;
};

}  // namespace engine
