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
    if (name.size() == lastSpelling_.size() &&
        std::memcmp(name.data(), lastSpelling_.data(), name.size() * sizeof(char16_t)) == 0)
      return lastHit_;
    return FindByHash(name);
  }

 private:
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
