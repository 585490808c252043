/*
 * Packs a rowid into a fresh byte SAFEARRAY behind the codec's tag and number, and unpacks it only
 * after checking the array's shape, length, tag and number. Make and Read share one layout: tag at
 * byte 0, number at 4, rowid at 8, copied with memcpy.
 */
#include "engine/com/Bookmark.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/storage/Errors.h"
#include "platform/dao/DaoErrors.h"

namespace engine {
namespace {

constexpr std::uint32_t kTag = 0x42414F44;  // "DOAB"
constexpr ULONG kSize = 16;

// Relaxed order is enough, since the number need only differ between codecs and nothing else is
// published with it.
std::uint32_t NextNumber() {
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

BookmarkCodec::BookmarkCodec() : number_(NextNumber()) {}

SAFEARRAY* BookmarkCodec::Make(std::int64_t rowid) const {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, kSize);
  if (!array) throw std::bad_alloc();
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  auto* bytes = static_cast<unsigned char*>(data);
  std::memcpy(bytes, &kTag, 4);
  std::memcpy(bytes + 4, &number_, 4);
  std::memcpy(bytes + 8, &rowid, 8);
  SafeArrayUnaccessData(array);
  return array;
}

std::int64_t BookmarkCodec::Read(SAFEARRAY* array) const {
  VARTYPE vt = VT_EMPTY;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UI1)
    Throw(dao::errInvalidBookmark);
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  // Only the length is checked, not the bounds: bounds 0 to 15 give 15 - 0 + 1 = 16 and pass, as
  // would 1 to 16.
  if (upper - lower + 1 != static_cast<LONG>(kSize)) Throw(dao::errInvalidBookmark);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) Throw(dao::errInvalidBookmark);
  std::uint32_t tag = 0, number = 0;
  std::int64_t rowid = 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::memcpy(&tag, bytes, 4);
  std::memcpy(&number, bytes + 4, 4);
  std::memcpy(&rowid, bytes + 8, 8);
  SafeArrayUnaccessData(array);
  // Compared after SafeArrayUnaccessData, so a rejected bookmark is not left locked when the throw
  // leaves.
  if (tag != kTag || number != number_) Throw(dao::errInvalidBookmark);
  return rowid;
}

}  // namespace engine
