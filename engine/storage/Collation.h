// The order of text: DAO's general sort order, which compares without regard
// to case or accents at its first level, for all of Unicode.
//
// Text is compared by ICU's root collation (the Unicode Collation Algorithm
// with CLDR's root order) at primary strength: "Zürich", "ZURICH" and
// "zurich" are one key; letters compare by their base letters first, so
// b < été < Eve < f; punctuation and spaces count (below digits, digits below
// letters); control characters other than tab, line feed, vertical tab, form
// feed and carriage return are ignored.
//
// ASCII costs no more than a byte-wise compare: a table taken from ICU gives
// each ASCII character the rank of its primary weight (0: ignored), and two
// texts are compared by their ranks as long as both are ASCII; a non-ASCII
// byte met before the answer, or next to the deciding character, hands the
// whole comparison to ICU. The ranks give ICU's answer because in ICU's root
// rules each ASCII character is one collation element and no contraction or
// context joins two ASCII characters (only 'L' and 'l' join, with a
// following non-ASCII middle dot). These are facts of ICU's data, which only
// a new major version of ICU changes (its symbols name the major version, so
// the library found at run time is the one the build linked);
// TextCollation_test proves them for the ICU the build links, where proving
// them at run time would cost each process milliseconds.
//
// The collation is made at the first comparison of the process (ICU opened,
// the ranks taken: about half a million instructions), so that a process
// that compares no text, or only defines text columns, never opens ICU.
// Were ICU out of memory then, or in a comparison, bytes would give the
// order (as SQLite then fails too).
//
// The collation is named kTextCollation in SQL. The engine registers it on
// every connection (Sqlite.cpp); other programs load the module
// libdaocollation.so (CollationModule.cpp), which registers the same.
//
// Thread safety: the collation is made once per process (and never
// destroyed) and only read after; ICU's compare functions do not change the
// collator.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct UCollator;

namespace engine {

// The collation's name in SQL (text columns: `COLLATE DaoGeneral`).
inline constexpr const char* kTextCollation = "DaoGeneral";

class TextCollation {
 public:
  // The process's collation, made on first use.
  static const TextCollation& Get() noexcept;

  TextCollation(const TextCollation&) = delete;
  TextCollation& operator=(const TextCollation&) = delete;

  // Negative, 0 or positive as a orders before, with or after b (UTF-8;
  // ill-formed bytes compare as U+FFFD).
  int Compare(std::string_view a, std::string_view b) const;
  // The same order through ICU alone.
  int CompareWithIcu(std::string_view a, std::string_view b) const;
  // The ASCII ranks are in use (ICU gave every ASCII character's weights).
  bool HasAsciiPath() const { return asciiPath_; }

  // SQLite's comparison function (sqlite3_create_collation_v2's xCompare;
  // the context is not used): Get().Compare.
  static int CompareForSqlite(void* unused, int sizeA, const void* a, int sizeB, const void* b);

 private:
  TextCollation() noexcept;
  // Makes the collation at its first use (out of the comparisons' way).
  [[gnu::noinline]] static const TextCollation& Make() noexcept;
  // Fills ranks_ from ICU's sort keys; false when ICU gives none.
  bool RankAscii() noexcept;

  UCollator* collator_ = nullptr;  // null: ICU could not be opened
  std::array<std::uint8_t, 128> ranks_{};
  bool asciiPath_ = false;
  bool caseless_ = false;  // each capital has its small letter's rank
};

}  // namespace engine
