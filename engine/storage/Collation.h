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
// ASCII costs no more than a byte-wise compare: a table built from ICU at
// first use gives each ASCII character the rank of its primary weight (0:
// ignored), and two texts are compared by their ranks as long as both are
// ASCII; the first non-ASCII byte at or next to the deciding character hands
// the whole comparison to ICU. The table is used only where it gives ICU's
// answer: each ASCII character has a single collation element, and no
// contraction or context of the rules joins two ASCII characters (the root
// rules join 'L'/'l' only with non-ASCII middle dots); otherwise every
// comparison goes to ICU.
//
// The collation is named kTextCollation in SQL. The engine registers it on
// every connection (Sqlite.cpp); other programs load the module
// libdaocollation.so (CollationModule.cpp), which registers the same.
//
// Thread safety: the collation is made once per process and only read after;
// ICU's compare functions do not change the collator.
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
  // The process's collation, made on first use; throws std::runtime_error
  // naming ICU's error when ICU cannot give its root rules.
  static const TextCollation& Get();

  TextCollation(const TextCollation&) = delete;
  TextCollation& operator=(const TextCollation&) = delete;

  // Negative, 0 or positive as a orders before, with or after b (UTF-8;
  // ill-formed bytes compare as U+FFFD).
  int Compare(std::string_view a, std::string_view b) const;
  // The same order through ICU alone.
  int CompareWithIcu(std::string_view a, std::string_view b) const;
  // The ASCII ranks are in use (ICU's rules allowed them).
  bool HasAsciiPath() const { return asciiPath_; }

  // SQLite's comparison function (sqlite3_create_collation_v2's xCompare),
  // whose context is the collation (&Get()).
  static int CompareForSqlite(void* collation, int sizeA, const void* a, int sizeB, const void* b);

 private:
  TextCollation();
  ~TextCollation();
  // Fills ranks_ from ICU; false when the rules do not allow ASCII ranks.
  bool RankAscii();
  // Decides by the ASCII ranks; false when ICU must.
  bool CompareAscii(std::string_view a, std::string_view b, int& result) const;

  UCollator* collator_ = nullptr;
  std::array<std::uint8_t, 128> ranks_{};
  bool asciiPath_ = false;
};

}  // namespace engine
