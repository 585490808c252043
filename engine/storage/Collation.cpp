#include "engine/storage/Collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace engine {
namespace {

// Byte order: the order when ICU has failed.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int bytes = common ? std::memcmp(a.data(), b.data(), common) : 0;
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

// ICU's order (bytes' without ICU); kept out of the ASCII path's way.
[[gnu::noinline]] int IcuCompare(const UCollator* collator, std::string_view a, std::string_view b) {
  if (!collator) return CompareBytes(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = ucol_strcollUTF8(collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                                                  static_cast<std::int32_t>(b.size()), &status);
  return U_SUCCESS(status) ? order : CompareBytes(a, b);
}

// The process's collation once made: what a comparison reads first.
std::atomic<const TextCollation*> made{nullptr};

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Eight ASCII bytes with 'A'..'Z' made 'a'..'z' (no byte carries into the
// next: each is below 0x80, and 0x7F + 0x3F is below 0x100).
std::uint64_t FoldCase(std::uint64_t ascii) {
  const std::uint64_t atLeastA = ascii + 0x3F3F3F3F3F3F3F3Fu;  // byte + 0x80 - 'A'
  const std::uint64_t aboveZ = ascii + 0x2525252525252525u;    // byte + 0x80 - 'Z' - 1
  return ascii | (((atLeastA & ~aboveZ) & kHighBits) >> 2);
}

}  // namespace

const TextCollation& TextCollation::Get() noexcept {
  const TextCollation* collation = made.load(std::memory_order_acquire);
  return collation ? *collation : Make();
}

const TextCollation& TextCollation::Make() noexcept {
  // Never destroyed: a comparison may come from another object's destructor
  // at exit. It lives in static storage, as long as the process.
  alignas(TextCollation) static unsigned char storage[sizeof(TextCollation)];
  static const TextCollation* const collation = new (storage) TextCollation;
  made.store(collation, std::memory_order_release);
  return *collation;
}

TextCollation::TextCollation() noexcept {
  UErrorCode status = U_ZERO_ERROR;
  collator_ = ucol_open("", &status);  // the root rules
  if (U_FAILURE(status)) {
    ucol_close(collator_);
    collator_ = nullptr;
    return;
  }
  ucol_setStrength(collator_, UCOL_PRIMARY);
  asciiPath_ = RankAscii();
}

bool TextCollation::RankAscii() noexcept {
  // Each character's primary weights: the bytes of its sort key at primary
  // strength, without the final 0 (none: ignored).
  struct Key {
    std::uint8_t bytes[32];
    std::size_t size;
  };
  std::array<Key, 128> keys{};
  for (std::size_t c = 0; c < 128; ++c) {
    const UChar character = static_cast<UChar>(c);
    const std::int32_t size = ucol_getSortKey(collator_, &character, 1, keys[c].bytes, sizeof keys[c].bytes);
    if (size <= 0 || size > static_cast<std::int32_t>(sizeof keys[c].bytes)) return false;
    keys[c].size = static_cast<std::size_t>(size) - 1;
  }
  const auto less = [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(keys[a].bytes, keys[a].bytes + keys[a].size, keys[b].bytes,
                                        keys[b].bytes + keys[b].size);
  };
  // Ranks: the characters in ICU's order; each new key one rank more, from 1
  // (0 where the key is empty).
  std::array<std::size_t, 128> order{};
  for (std::size_t c = 0; c < 128; ++c) order[c] = c;
  std::sort(order.begin(), order.end(), less);
  unsigned rank = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    const std::size_t c = order[i];
    if (keys[c].size > 0 && (i == 0 || less(order[i - 1], c))) ++rank;
    ranks_[c] = static_cast<std::uint8_t>(keys[c].size > 0 ? rank : 0);
  }
  caseless_ = true;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) caseless_ = caseless_ && ranks_[c] == ranks_[c - 'A' + 'a'];
  return true;
}

// By the ASCII ranks while both texts are ASCII; ICU for the whole texts from
// the first non-ASCII byte that could matter.
int TextCollation::Compare(std::string_view a, std::string_view b) const {
  if (!asciiPath_) return IcuCompare(collator_, a, b);
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t xs = a.size(), ys = b.size();
  const std::size_t common = std::min(xs, ys);
  std::size_t i = 0;
  // Eight ASCII bytes at a time: equal, or equal but for letters' case,
  // they are equal ranks.
  for (std::uint64_t wx = 0, wy = 0; i + 8 <= common; i += 8) {
    std::memcpy(&wx, x + i, 8);
    std::memcpy(&wy, y + i, 8);
    if (wx == wy) {
      if ((wx & kHighBits) != 0) break;
    } else if (((wx | wy) & kHighBits) != 0 || !caseless_ || FoldCase(wx) != FoldCase(wy)) {
      break;
    }
  }
  // Both texts step together while their characters have the same rank.
  for (; i < common; ++i) {
    const unsigned cx = x[i], cy = y[i];
    if ((cx | cy) >= 0x80) return IcuCompare(collator_, a, b);
    if (cx == cy) continue;
    const unsigned rx = ranks_[cx], ry = ranks_[cy];
    if (rx == ry) continue;
    if (rx == 0 || ry == 0) break;  // one is ignored: stepped apart below
    // A non-ASCII character next could join the deciding one.
    if ((i + 1 < xs && x[i + 1] >= 0x80) || (i + 1 < ys && y[i + 1] >= 0x80)) return IcuCompare(collator_, a, b);
    return rx < ry ? -1 : 1;
  }
  // Each text steps to its next character that counts.
  std::size_t j = i;
  for (;;) {
    unsigned rx = 0, ry = 0;  // 0 at the end
    while (i < xs) {
      const unsigned c = x[i++];
      if (c >= 0x80) return IcuCompare(collator_, a, b);
      if ((rx = ranks_[c]) != 0) break;
    }
    while (j < ys) {
      const unsigned c = y[j++];
      if (c >= 0x80) return IcuCompare(collator_, a, b);
      if ((ry = ranks_[c]) != 0) break;
    }
    if (rx != ry) {
      if ((i < xs && x[i] >= 0x80) || (j < ys && y[j] >= 0x80)) return IcuCompare(collator_, a, b);
      return rx < ry ? -1 : 1;
    }
    if (rx == 0) return 0;
  }
}

int TextCollation::CompareWithIcu(std::string_view a, std::string_view b) const { return IcuCompare(collator_, a, b); }

int TextCollation::CompareForSqlite(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return Get().Compare(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(sizeA)),
                       std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(sizeB)));
}

}  // namespace engine
