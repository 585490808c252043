/*
 * Builds a hash and an ASCII-folded UTF-16 copy of each name once, then looks names up by
 * comparing hashes before units; every successful FindByHash records the position and spelling
 * that Find tries first.
 */
#include "engine/com/FieldLookup.h"

#include "platform/ole/TextConversion.h"

namespace engine {
namespace {
// Only A to Z fold; every other unit compares unchanged.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c | 0x20) : c; }
}  // namespace

FieldLookup::FieldLookup(const std::vector<std::string>& utf8Names) {
  for (const auto& name : utf8Names) {
    std::u16string folded = Utf8ToUtf16(name);
    for (auto& c : folded) c = Fold(c);
    entries_.push_back({Hash(folded), std::move(folded)});
  }
  // Seeding with entry 0 lets its lower-case spelling hit at once; with no names, lastHit_ stays
  // -1, so even an empty name returns -1.
  if (!entries_.empty()) {
    lastHit_ = 0;
    lastSpelling_ = entries_[0].folded;
  }
}

std::uint64_t FieldLookup::Hash(std::u16string_view name) {
  std::uint64_t hash = 1469598103934665603ull;
  for (char16_t c : name) {
    hash ^= Fold(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool FieldLookup::Matches(const Entry& entry, std::u16string_view name) {
  if (entry.folded.size() != name.size()) return false;
  for (std::size_t j = 0; j < name.size(); ++j)
    if (entry.folded[j] != Fold(name[j])) return false;
  return true;
}

int FieldLookup::FindByHash(std::u16string_view name) const {
  const std::uint64_t hash = Hash(name);
  // With duplicate names the first position wins.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].hash == hash && Matches(entries_[i], name)) {
      lastHit_ = static_cast<int>(i);
      lastSpelling_.assign(name);
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace engine
