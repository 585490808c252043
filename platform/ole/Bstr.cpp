// BSTR allocation. Memory layout: [uint32 byte length][UTF-16 units][0],
// the BSTR pointing at the first unit.
#include "platform/ole/Bstr.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/ole/BlockCache_internal.h"
#include "platform/ole/Bstr_internal.h"
#include "platform/ole/SmallBlocks.h"

namespace {

// Raised by each successful AllocBstrUnset and lowered by each SysFreeString of a non-null BSTR;
// relaxed ordering, as the count orders no other memory.
std::atomic<long> liveBstrs{0};

constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

unsigned char* BlockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - kPrefixBytes; }

// The prefix is read through memcpy rather than through a uint32 pointer into the character block.
std::uint32_t ByteLengthOf(BSTR bstr) {
  std::uint32_t bytes;
  std::memcpy(&bytes, BlockOf(bstr), sizeof bytes);
  return bytes;
}

// The bytes of the block of a BSTR of byteLength bytes: prefix, units, terminator.
std::size_t BlockBytes(std::uint64_t byteLength) { return kPrefixBytes + byteLength + sizeof(OLECHAR); }

}  // namespace

// Example: cch 5 gives 10 bytes and a block of 4 + 10 + 2 = 16 bytes; the prefix holds 10, the
// BSTR points 4 bytes in, and text[5] is the terminator. The limit keeps both the prefix and
// BlockBytes within uint32.
BSTR ole_internal::AllocBstrUnset(UINT cch) {
  const std::uint64_t bytes = std::uint64_t{cch} * sizeof(OLECHAR);
  // The length must fit the prefix, with room for the terminator.
  if (bytes > std::numeric_limits<std::uint32_t>::max() - kPrefixBytes - sizeof(OLECHAR)) return nullptr;
  auto* block = static_cast<unsigned char*>(ole::TakeSmallBlock(BlockBytes(bytes)));
  if (block == nullptr) return nullptr;
  const auto byteLength = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteLength, sizeof byteLength);
  BSTR text = reinterpret_cast<BSTR>(block + kPrefixBytes);
  text[cch] = u'\0';
  // Counted only after the block was obtained, so a null result is never counted.
  liveBstrs.fetch_add(1, std::memory_order_relaxed);
  return text;
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
  BSTR text = ole_internal::AllocBstrUnset(cch);
  if (text == nullptr) return nullptr;
  if (pch != nullptr)
    std::memcpy(text, pch, std::size_t{cch} * sizeof(OLECHAR));
  else
    std::memset(text, 0, std::size_t{cch} * sizeof(OLECHAR));
  return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<OLECHAR>::length(psz)));
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT cch) {
  if (pbstr == nullptr) return 0;
  BSTR old = *pbstr;
  const std::uint64_t bytes = std::uint64_t{cch} * sizeof(OLECHAR);
  // Rewritten in place when the old and new block sizes are equal or, with caching on, fall in one
  // size class, since SysFreeString later gives the block back under the size its prefix then
  // names. Example: 10 units need 26 bytes and 12 units need 30, both class 0, so in place; 14
  // units need 34, class 1, so a new BSTR. Either way the new length fits the prefix.
  if (old != nullptr && ole_internal::BlockCache::Serves(BlockBytes(ByteLengthOf(old)), BlockBytes(bytes))) {
    // memmove, since pch may overlap old.
    if (pch != nullptr)
      std::memmove(old, pch, bytes);
    else
      std::memset(old, 0, bytes);
    const auto byteLength = static_cast<std::uint32_t>(bytes);
    std::memcpy(BlockOf(old), &byteLength, sizeof byteLength);
    old[cch] = u'\0';
    return 1;
  }
  // Copied before the old one goes: pch may point into it.
  BSTR fresh = SysAllocStringLen(pch, cch);
  if (fresh == nullptr) return 0;
  // Freed only once fresh exists, so a failure leaves *pbstr as it was; a null old is ignored
  // here.
  SysFreeString(old);
  *pbstr = fresh;
  return 1;
}

void SysFreeString(BSTR bstr) {
  if (bstr == nullptr) return;
  // The size given back is recomputed from the prefix, which SysReAllocStringLen keeps within the
  // class the block was taken for.
  ole::GiveSmallBlock(BlockOf(bstr), BlockBytes(ByteLengthOf(bstr)));
  liveBstrs.fetch_sub(1, std::memory_order_relaxed);
}

UINT SysStringLen(BSTR bstr) { return bstr == nullptr ? 0 : static_cast<UINT>(ByteLengthOf(bstr) / sizeof(OLECHAR)); }

UINT SysStringByteLen(BSTR bstr) { return bstr == nullptr ? 0 : ByteLengthOf(bstr); }

long OleLiveBstrCount() { return liveBstrs.load(std::memory_order_relaxed); }
