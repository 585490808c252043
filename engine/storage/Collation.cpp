#include "engine/storage/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

struct CloseElements {
  void operator()(UCollationElements* elements) const { ucol_closeElements(elements); }
};
struct CloseSet {
  void operator()(USet* set) const { uset_close(set); }
};

[[noreturn]] void ThrowIcu(const char* what, UErrorCode status) {
  throw std::runtime_error(std::string("text collation: ") + what + ": " + u_errorName(status));
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

const TextCollation& TextCollation::Get() {
  static const TextCollation collation;
  return collation;
}

TextCollation::TextCollation() {
  UErrorCode status = U_ZERO_ERROR;
  collator_ = ucol_open("", &status);  // the root rules
  if (U_FAILURE(status)) {
    ucol_close(collator_);
    ThrowIcu("ICU's root collation cannot be opened", status);
  }
  ucol_setStrength(collator_, UCOL_PRIMARY);
  asciiPath_ = RankAscii();
}

TextCollation::~TextCollation() { ucol_close(collator_); }

bool TextCollation::RankAscii() {
  UErrorCode status = U_ZERO_ERROR;
  // Each ASCII character must be one collation element: its primary weight.
  std::array<std::uint32_t, 128> primaries{};
  for (int c = 0; c < 128; ++c) {
    const UChar character = static_cast<UChar>(c);
    const std::unique_ptr<UCollationElements, CloseElements> elements(
        ucol_openElements(collator_, &character, 1, &status));
    if (U_FAILURE(status)) return false;
    int count = 0;
    for (std::int32_t element = ucol_next(elements.get(), &status); element != UCOL_NULLORDER && U_SUCCESS(status);
         element = ucol_next(elements.get(), &status)) {
      if (++count > 1) return false;
      primaries[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(ucol_primaryOrder(element));
    }
    if (U_FAILURE(status) || count != 1) return false;
  }
  // No contraction or context may begin with two ASCII characters: then a
  // character followed by an ASCII character (or by nothing) is its own
  // element.
  const std::unique_ptr<USet, CloseSet> contractions(uset_openEmpty());
  ucol_getContractionsAndExpansions(collator_, contractions.get(), nullptr, true, &status);
  if (U_FAILURE(status)) return false;
  std::vector<UChar> text(16);
  for (std::int32_t item = 0, items = uset_getItemCount(contractions.get()); item < items; ++item) {
    UChar32 start = 0, end = 0;
    std::int32_t length = 0;
    for (;;) {  // a string is given only whole
      status = U_ZERO_ERROR;
      length = uset_getItem(contractions.get(), item, &start, &end, text.data(),
                            static_cast<std::int32_t>(text.size()), &status);
      if (status != U_BUFFER_OVERFLOW_ERROR) break;
      text.resize(static_cast<std::size_t>(length) + 1);
    }
    if (U_FAILURE(status)) return false;
    if (length >= 2 && text[0] < 0x80 && text[1] < 0x80) return false;  // 0: a range of single characters
  }
  // Ranks: the primaries in order, from 1; 0 (ignored) stays 0.
  std::vector<std::uint32_t> order(primaries.begin(), primaries.end());
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  if (order.front() != 0) order.insert(order.begin(), 0);
  for (std::size_t c = 0; c < 128; ++c)
    ranks_[c] = static_cast<std::uint8_t>(std::lower_bound(order.begin(), order.end(), primaries[c]) - order.begin());
  return true;
}

bool TextCollation::CompareAscii(std::string_view a, std::string_view b, int& result) const {
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t xs = a.size(), ys = b.size();
  // Equal ASCII bytes are equal ranks.
  std::size_t i = 0;
  const std::size_t common = std::min(xs, ys);
  while (i < common && x[i] == y[i] && x[i] < 0x80) ++i;
  std::size_t j = i;
  for (;;) {
    unsigned rx = 0, ry = 0;  // the next ranks that count; 0 at the end
    while (i < xs) {
      const unsigned c = x[i++];
      if (c >= 0x80) return false;
      if ((rx = ranks_[c]) != 0) break;
    }
    while (j < ys) {
      const unsigned c = y[j++];
      if (c >= 0x80) return false;
      if ((ry = ranks_[c]) != 0) break;
    }
    if (rx != ry) {
      // A non-ASCII character next could join the deciding one.
      if ((i < xs && x[i] >= 0x80) || (j < ys && y[j] >= 0x80)) return false;
      result = rx < ry ? -1 : 1;
      return true;
    }
    if (rx == 0) {
      result = 0;
      return true;
    }
  }
}

int TextCollation::CompareWithIcu(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = ucol_strcollUTF8(collator_, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                                                  static_cast<std::int32_t>(b.size()), &status);
  if (U_SUCCESS(status)) return order;
  // ICU ran out of memory: the bytes still give an order.
  const std::size_t common = std::min(a.size(), b.size());
  const int bytes = common ? std::memcmp(a.data(), b.data(), common) : 0;
  return bytes != 0 ? Sign(bytes) : static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

int TextCollation::Compare(std::string_view a, std::string_view b) const {
  int result = 0;
  if (asciiPath_ && CompareAscii(a, b, result)) return result;
  return CompareWithIcu(a, b);
}

int TextCollation::CompareForSqlite(void* collation, int sizeA, const void* a, int sizeB, const void* b) {
  return static_cast<const TextCollation*>(collation)->Compare(
      std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(sizeA)),
      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(sizeB)));
}

}  // namespace engine
