// DAO's text functions. Lengths and positions count characters (UTF-8 code
// points), from 1. Asc and Chr use Windows-1252, DAO's character set on
// Western systems. Compare 0 (the default) compares code points; 1 and 2
// compare them folded to one case.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/sql/FunctionSupport.h"

namespace engine::sql::functions {
namespace {

// Every whole argument is bounded by Long's 32-bit range, held as int64 so that WholeArg can
// compare against it.
constexpr std::int64_t kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// Only codes 0x80 to 0x9F go through the table. Any other code is taken as the code point itself,
// so 65 gives 'A' and 233 gives U+00E9.
char32_t CharOfCode(std::int64_t code) { return code >= 0x80 && code < 0xA0 ? kWindows1252[code - 0x80] : static_cast<char32_t>(code); }

// This reverses CharOfCode. Code points below 0x80 and from 0xA0 to 0xFF are their own codes, and
// a character found at index i of the table gives 0x80 + i.
std::int64_t CodeOfChar(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return c;
  for (std::size_t i = 0; i < kWindows1252.size(); ++i)
    if (kWindows1252[i] == c) return static_cast<std::int64_t>(0x80 + i);
  return '?';  // no character of the set, as Windows gives it
}

// A count or position: a whole number of Long's range, not below `lowest`.
bool CountArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, const char* what,
              std::int64_t lowest, std::int64_t* out) {
  // WholeArg rejects a value that is not a whole number or lies outside Long's range; only after
  // that is the function's own lower bound checked.
  if (!WholeArg(context, value, function, kLongMin, kLongMax, out)) return false;
  if (*out < lowest) {
    Fail(context, Problem::InvalidCall, function, std::string(what) + " must be " + std::to_string(lowest) + " or more");
    return false;
  }
  return true;
}

// Whether a compare argument asks for text compare (1, 2) or binary (0, -1).
bool CompareArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, bool* text) {
  std::int64_t compare;
  if (!WholeArg(context, value, function, kLongMin, kLongMax, &compare)) return false;
  // -1 is accepted as a binary compare alongside 0, and 1 and 2 both mean text. So 3 or -2 fails,
  // as InStr(1, 'abc', 'a', 5) does in the tests.
  if (compare < -1 || compare > 2) {
    Fail(context, Problem::InvalidCall, function, "compare must be 0 (binary), 1 (text) or 2 (database)");
    return false;
  }
  *text = compare >= 1;
  return true;
}

// Decodes UTF-8 into code points, folding each one when fold is set. The byte count used for
// reserve is an upper bound, since each character takes at least one byte.
std::vector<char32_t> CharsOf(std::string_view text, bool fold) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = NextChar(text, &at);
    chars.push_back(fold ? FoldCase(c) : c);
  }
  return chars;
}

// from and to are byte offsets into text. SQLITE_TRANSIENT makes SQLite copy the bytes, which is
// needed because every caller passes a local string that is gone on return.
void ResultSlice(sqlite3_context* context, std::string_view text, std::size_t from, std::size_t to) {
  sqlite3_result_text64(context, text.data() + from, to - from, SQLITE_TRANSIENT, SQLITE_UTF8);
}

template <bool kLeft, bool kRight>
void TrimFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  // Returning without setting a result gives SQLite's Null, so a Null argument gives Null.
  if (AnyNull(argc, args)) return;
  const std::string text = TextArg(args[0]);
  std::size_t from = 0, to = text.size();
  // Only ' ' is removed, not tabs or other blanks: Trim(Chr(9) & 'a') keeps the tab.
  if (kLeft)
    while (from < to && text[from] == ' ') ++from;
  if (kRight)
    while (to > from && text[to - 1] == ' ') --to;
  ResultSlice(context, text, from, to);
}

void LeftFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t count;
  if (!CountArg(context, args[1], "Left", "the length", 0, &count)) return;
  const std::string text = TextArg(args[0]);
  // SkipChars turns a character count into a byte offset. Left('héllo', 2) keeps 3 bytes, because
  // é takes two.
  ResultSlice(context, text, 0, SkipChars(text, count));
}

void RightFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t count;
  if (!CountArg(context, args[1], "Right", "the length", 0, &count)) return;
  const std::string text = TextArg(args[0]);
  const std::int64_t length = CountChars(text);
  // With count at or past the length, the whole text is returned. Otherwise the first length -
  // count characters are skipped: Right('héllo', 4) has length 5, skips 1 character and gives
  // "éllo".
  ResultSlice(context, text, count >= length ? 0 : SkipChars(text, length - count), text.size());
}

void MidFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  // count defaults to kLongMax, so a call without a length runs to the end of the text.
  std::int64_t start, count = kLongMax;
  if (!CountArg(context, args[1], "Mid", "the start", 1, &start)) return;
  if (argc > 2 && !CountArg(context, args[2], "Mid", "the length", 0, &count)) return;
  const std::string text = TextArg(args[0]);
  // start counts from 1. Mid('abc', 4) skips all three characters and gives an empty text.
  const std::size_t from = SkipChars(text, start - 1);
  const std::string_view rest = std::string_view(text).substr(from);
  // The length is counted within rest, so its byte offset is added to from to get an offset into
  // text.
  ResultSlice(context, text, from, from + SkipChars(rest, count));
}

// InStr([start,] s1, s2 [, compare]): where s2 first is in s1 from start,
// 0 when it is not.
void InStrFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t start = 1;
  // With three or more arguments, the first is the start and the two texts follow it; with two,
  // the texts are args[0] and args[1].
  if (argc > 2 && !CountArg(context, args[0], "InStr", "the start", 1, &start)) return;
  bool text = false;
  if (argc > 3 && !CompareArg(context, args[3], "InStr", &text)) return;
  sqlite3_value* const* strings = argc > 2 ? args + 1 : args;
  const std::vector<char32_t> haystack = CharsOf(TextArg(strings[0]), text);
  const std::vector<char32_t> needle = CharsOf(TextArg(strings[1]), text);
  const auto length = static_cast<std::int64_t>(haystack.size());
  // An empty haystack, or a start past its end, gives 0 even for an empty needle. So InStr(4,
  // 'abc', '') is 0, while InStr('abc', '') gives the start, 1.
  if (length == 0 || start > length) {
    sqlite3_result_int64(context, 0);
  } else if (needle.empty()) {
    sqlite3_result_int64(context, start);
  } else {
    const auto from = haystack.begin() + (start - 1);
    // The search runs over code points, folded for a text compare, so positions count characters:
    // InStr('aÄbc', 'bc') is 3, not 4.
    const auto found =
        std::search(from, haystack.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    // The position is counted from the haystack's first character, not from start: InStr(3,
    // 'abcabc', 'b') gives 5.
    sqlite3_result_int64(context, found == haystack.end() ? 0 : (found - haystack.begin()) + 1);
  }
}

// `count` times one character, within SQLite's longest value.
void ResultRepeated(sqlite3_context* context, std::int64_t count, char32_t c) {
  std::string one;
  AppendUtf8(&one, c);
  // The total byte length is checked before anything is allocated. count is at most Long's maximum
  // and one character at most 4 bytes, so the product fits in int64. String(2000000000, 'é') needs
  // 4e9 bytes and fails as too big.
  if (!FitsLength(context, count * static_cast<std::int64_t>(one.size()))) return;
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * one.size());
  for (std::int64_t i = 0; i < count; ++i) text += one;
  ResultText(context, std::move(text));
}

void SpaceFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t count;
  if (!CountArg(context, args[0], "Space", "the length", 0, &count)) return;
  ResultRepeated(context, count, ' ');
}

// String(n, character): the first character of a text, or the character
// of a code (taken modulo 256).
void StringFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t count;
  if (!CountArg(context, args[0], "String", "the length", 0, &count)) return;
  char32_t c;
  // A text or blob argument gives its first character; any other value is read as a code.
  if (sqlite3_value_type(args[1]) == SQLITE_TEXT || sqlite3_value_type(args[1]) == SQLITE_BLOB) {
    const std::string_view text = TextOf(args[1]);
    if (text.empty()) {
      Fail(context, Problem::InvalidCall, "String", "the character is an empty text");
      return;
    }
    std::size_t at = 0;
    c = NextChar(text, &at);
  } else {
    std::int64_t code;
    if (!WholeArg(context, args[1], "String", kLongMin, kLongMax, &code)) return;
    // The double modulo also maps negative codes into 0 to 255: 321 gives 65 ('A'), and -1 gives
    // (-1 + 256) % 256 = 255.
    c = CharOfCode((code % 256 + 256) % 256);
  }
  ResultRepeated(context, count, c);
}

void AscFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  const std::string text = TextArg(args[0]);
  if (text.empty()) {
    Fail(context, Problem::InvalidCall, "Asc", "the text is empty");
    return;
  }
  std::size_t at = 0;
  // A character outside the set gives '?', so Asc of a CJK character is 63.
  sqlite3_result_int64(context, CodeOfChar(NextChar(text, &at)));
}

void ChrFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t code;
  if (!WholeArg(context, args[0], "Chr", kLongMin, kLongMax, &code)) return;
  // Unlike String, which wraps its code, Chr takes only 0 to 255 and fails on anything else.
  if (code < 0 || code > 255) {
    Fail(context, Problem::InvalidCall, "Chr", "the code must be from 0 to 255");
    return;
  }
  std::string text;
  AppendUtf8(&text, CharOfCode(code));
  ResultText(context, std::move(text));
}

void StrCompFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  bool text = false;
  if (argc > 2 && !CompareArg(context, args[2], "StrComp", &text)) return;
  const std::vector<char32_t> a = CharsOf(TextArg(args[0]), text);
  const std::vector<char32_t> b = CharsOf(TextArg(args[1]), text);
  // Vectors compare lexicographically by code point. In binary mode 'a' (97) is above 'B' (66) and
  // gives 1; folded to one case, 'a' is below 'b' and gives -1.
  sqlite3_result_int(context, a < b ? -1 : a == b ? 0 : 1);
}

}  // namespace

// The two numbers for each function match the fewest and most arguments that the test lists for
// it. Mid, InStr and StrComp take optional trailing arguments.
void RegisterTextFunctions(sqlite3* db) {
  Register(db, "DaoTrim", 1, 1, TrimFunction<true, true>);
  Register(db, "DaoLTrim", 1, 1, TrimFunction<true, false>);
  Register(db, "DaoRTrim", 1, 1, TrimFunction<false, true>);
  Register(db, "DaoLeft", 2, 2, LeftFunction);
  Register(db, "DaoRight", 2, 2, RightFunction);
  Register(db, "DaoMid", 2, 3, MidFunction);
  Register(db, "DaoInStr", 2, 4, InStrFunction);
  Register(db, "DaoSpace", 1, 1, SpaceFunction);
  Register(db, "DaoString", 2, 2, StringFunction);
  Register(db, "DaoAsc", 1, 1, AscFunction);
  Register(db, "DaoChr", 1, 1, ChrFunction);
  Register(db, "DaoStrComp", 2, 3, StrCompFunction);
}

}  // namespace engine::sql::functions
