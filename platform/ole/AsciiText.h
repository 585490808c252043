// ASCII between UTF-8 and UTF-16 at a few instructions per character: the
// common case of every text conversion on a row's path. Each gives false,
// with the output partly written, as soon as it meets a character that is
// not ASCII; the caller then converts in full.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ole_ascii {

#if defined(__SSE2__)
// Eight units from `from` to eight bytes at `to`; false, with nothing
// written, when one is not ASCII.
inline bool NarrowEight(const char16_t* from, char* to) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  return true;
}

// Eight bytes from `from` to eight units at `to`; false, with nothing
// written, when one is not ASCII.
inline bool WidenEight(const char* from, char16_t* to) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
  if (_mm_movemask_epi8(bytes) != 0) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
  return true;
}
#endif

// from[0, count) to one byte each at to.
inline bool Narrow(const char16_t* from, std::size_t count, char* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (count >= 8) {
    // Eight at a time, the last eight overlapping those before them (the
    // same bytes written again): a row's text of up to 16 takes two steps.
    for (; i + 8 < count; i += 8)
      if (!NarrowEight(from + i, to + i)) return false;
    return NarrowEight(from + count - 8, to + count - 8);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= count; i += 4) {  // four units at a time
      std::uint64_t units;
      std::memcpy(&units, from + i, sizeof units);
      if (units & 0xFF80FF80FF80FF80ull) return false;
      const auto bytes = static_cast<std::uint32_t>((units & 0xFFu) | ((units >> 8) & 0xFF00u) |
                                                    ((units >> 16) & 0xFF0000u) | ((units >> 24) & 0xFF000000u));
      std::memcpy(to + i, &bytes, sizeof bytes);
    }
  }
  for (; i < count; ++i) {
    if (from[i] >= 0x80) return false;
    to[i] = static_cast<char>(from[i]);
  }
  return true;
}

// from[0, count) to one UTF-16 unit each at to.
inline bool Widen(const char* from, std::size_t count, char16_t* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (count >= 8) {  // as Narrow: eight at a time, the last eight overlapping
    for (; i + 8 < count; i += 8)
      if (!WidenEight(from + i, to + i)) return false;
    return WidenEight(from + count - 8, to + count - 8);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= count; i += 4) {  // four bytes at a time
      std::uint32_t bytes;
      std::memcpy(&bytes, from + i, sizeof bytes);
      if (bytes & 0x80808080u) return false;
      const std::uint64_t b = bytes;
      const std::uint64_t units = (b & 0xFFu) | ((b & 0xFF00u) << 8) | ((b & 0xFF0000u) << 16) | ((b & 0xFF000000u) << 24);
      std::memcpy(to + i, &units, sizeof units);
    }
  }
  for (; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(from[i]);
    if (byte >= 0x80) return false;
    to[i] = static_cast<char16_t>(byte);
  }
  return true;
}

}  // namespace ole_ascii
