// Finds a field's position by name, without regard to ASCII case, through a
// hash of the folded UTF-16 name: no allocation per lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldLookup {
 public:
  explicit FieldLookup(const std::vector<std::string>& utf8Names);
  // The position of the field, or -1. The field found last is tried first
  // (a loop that sets the same field row after row finds it at once).
  int Find(std::u16string_view name) const;

 private:
  static std::uint64_t Hash(std::u16string_view name);
  struct Entry {
    std::uint64_t hash;
    std::u16string folded;
  };
  bool Matches(const Entry& entry, std::u16string_view name) const;

  std::vector<Entry> entries_;
  mutable std::size_t lastHit_ = 0;
};

}  // namespace engine
