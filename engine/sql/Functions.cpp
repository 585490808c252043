#include "engine/sql/Functions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/FunctionSupport.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace engine::sql {
namespace {

using namespace functions;

// One character of UTF-8 at *at, folded to its case-less form.
char32_t NextFolded(std::string_view text, std::size_t* at) { return FoldCase(NextChar(text, at)); }

// One pattern element: * is Any, ? is One, # is Digit, [...] is Set, and any other character is
// Char. Char and Set hold case-folded code points, folded the same way Match folds the text.
struct PatternItem {
  enum class Kind : std::uint8_t { Any, One, Digit, Char, Set } kind = Kind::Char;
  char32_t c = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // Set

  // Any answers true like One, but Match handles Any before it calls this.
  bool Matches(char32_t x) const {
    switch (kind) {
      case Kind::Any:
      case Kind::One: return true;
      case Kind::Digit: return x >= '0' && x <= '9';
      case Kind::Char: return x == c;
      case Kind::Set: {
        bool in = false;
        for (const auto& [low, high] : ranges)
          if (x >= low && x <= high) in = true;
        // An empty set matches nothing; a negated empty set matches every character.
        return in != negated;
      }
    }
    return false;
  }
};

using Pattern = std::vector<PatternItem>;

// Consecutive stars collapse into one Any. Inside brackets, a '-' between two characters makes a
// range, a reversed range such as "z-a" is dropped, and a '-' in the first or last place is
// literal, so "[-a]" holds '-' and 'a'. Ranges are folded too, so "[A-Z]" covers a to z. A '['
// with no ']' throws DaoException.
Pattern ReadPattern(std::string_view pattern) {
  Pattern items;
  std::size_t at = 0;
  while (at < pattern.size()) {
    PatternItem item;
    const char c = pattern[at];
    if (c == '*') {
      ++at;
      item.kind = PatternItem::Kind::Any;
      if (!items.empty() && items.back().kind == PatternItem::Kind::Any) continue;
    } else if (c == '?') {
      ++at;
      item.kind = PatternItem::Kind::One;
    } else if (c == '#') {
      ++at;
      item.kind = PatternItem::Kind::Digit;
    } else if (c == '[') {
      ++at;
      item.kind = PatternItem::Kind::Set;
      if (at < pattern.size() && pattern[at] == '!') {
        item.negated = true;
        ++at;
      }
      std::vector<char32_t> chars;
      bool closed = false;
      while (at < pattern.size()) {
        if (pattern[at] == ']') {
          closed = true;
          ++at;
          break;
        }
        chars.push_back(NextFolded(pattern, &at));
      }
      if (!closed) throw DaoException(dao::errQueryExpression, "Invalid pattern string: '[' without ']'");
      for (std::size_t i = 0; i < chars.size(); ++i) {
        // A range needs three characters, so a '-' in either of the last two places stays literal;
        // i += 2 plus the loop's ++ steps past the whole range.
        if (i + 2 < chars.size() && chars[i + 1] == '-') {
          if (chars[i] <= chars[i + 2]) item.ranges.emplace_back(chars[i], chars[i + 2]);
          i += 2;
        } else {
          item.ranges.emplace_back(chars[i], chars[i]);
        }
      }
      // [] matches nothing, [!] any one character.
    } else {
      item.kind = PatternItem::Kind::Char;
      item.c = NextFolded(pattern, &at);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Remembers the last * and the text position it started at. On a mismatch, the * absorbs one more
// character and matching resumes after it. For "*b" against "abb", 'b' first matches the middle
// character, but the pattern ends before the text does, so the * takes one more character and the
// last 'b' matches. An empty text matches only an empty or all-* pattern.
bool Match(const Pattern& pattern, std::string_view text) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) chars.push_back(NextFolded(text, &at));
  // Every item but * takes one character, so going back to the last * is
  // enough.
  std::size_t p = 0, t = 0, starP = SIZE_MAX, starT = 0;
  while (t < chars.size()) {
    if (p < pattern.size() && pattern[p].kind == PatternItem::Kind::Any) {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p].Matches(chars[t])) {
      ++p;
      ++t;
    } else if (starP != SIZE_MAX) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p].kind == PatternItem::Kind::Any) ++p;
  return p == pattern.size();
}

void LikeFunction(sqlite3_context* context, int, sqlite3_value** args) {
  // A NULL text or pattern leaves the result NULL.
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) return;
  // The pattern is read once per statement while it stays the same.
  auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 1));
  if (pattern == nullptr) {
    try {
      auto read = std::make_unique<Pattern>(ReadPattern(TextOf(args[1])));
      pattern = read.get();
      // SQLite may run the deleter at once, even before set_auxdata returns, so the pattern is
      // fetched again instead of being used through the released pointer.
      sqlite3_set_auxdata(context, 1, read.release(), [](void* p) { delete static_cast<Pattern*>(p); });
      pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 1));
      // A pattern that is missing after being stored is reported as out of memory.
      if (pattern == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
      }
    } catch (const DaoException& e) {
      // The length -1 lets SQLite read the detail up to its terminating NUL.
      sqlite3_result_error(context, e.Detail().c_str(), -1);
      return;
    }
  }
  sqlite3_result_int(context, Match(*pattern, TextOf(args[0])) ? 1 : 0);
}

void PowerFunction(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) return;
  // Both operands are converted by SQLite's own value_double rules, not by DAO's reading of text.
  const double result = std::pow(sqlite3_value_double(args[0]), sqlite3_value_double(args[1]));
  // Catches overflow as well as NaN, as for (-8) ^ 0.5.
  if (!std::isfinite(result)) {
    sqlite3_result_error(context, "Overflow or an invalid procedure call in '^'.", -1);
    return;
  }
  sqlite3_result_double(context, result);
}

// An operand of \ and Mod: DAO rounds it to a whole number, halves to even.
bool WholeOperand(sqlite3_context* context, sqlite3_value* value, std::int64_t* out) {
  // The numeric type applies SQLite's numeric conversion, so the text "12" counts as the integer
  // 12.
  if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER) {
    *out = sqlite3_value_int64(value);
    return true;
  }
  const double rounded = std::nearbyint(sqlite3_value_double(value));
  // The bounds are -2^63 included and 2^63 excluded, which are exactly the doubles that fit int64;
  // NaN fails the negated test.
  if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) {
    sqlite3_result_error(context, "Overflow.", -1);
    return false;
  }
  *out = static_cast<std::int64_t>(rounded);
  return true;
}

template <bool kModulo>
void WholeDivision(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) return;
  std::int64_t a, b;
  if (!WholeOperand(context, args[0], &a) || !WholeOperand(context, args[1], &b)) return;
  if (b == 0) {
    sqlite3_result_error(context, "Division by zero.", -1);
    return;
  }
  if (b == -1) {  // INT64_MIN / -1 does not fit
    // Any whole number Mod -1 is 0, so the remainder of INT64_MIN by -1 is never computed.
    if (kModulo) {
      sqlite3_result_int64(context, 0);
    } else if (a == std::numeric_limits<std::int64_t>::min()) {
      sqlite3_result_error(context, "Overflow.", -1);
    } else {
      sqlite3_result_int64(context, -a);
    }
    return;
  }
  sqlite3_result_int64(context, kModulo ? a % b : a / b);
}

}  // namespace

// Reads the pattern anew on each call, with no caching, and lets DaoException from an unclosed '['
// reach the caller.
bool LikeMatches(std::string_view text, std::string_view pattern) { return Match(ReadPattern(pattern), text); }

void SetUpConnection(sqlite3* db) {
  // With double-quoted string literals off in both DML and DDL, "x" can only name an identifier; a
  // failure throws before any function is registered.
  for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL}) {
    const int rc = sqlite3_db_config(db, option, 0, nullptr);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  }
  // Each registration throws on failure, and all of these use the default deterministic flag.
  Register(db, "DaoLike", 2, 2, LikeFunction);
  Register(db, "DaoPower", 2, 2, PowerFunction);
  Register(db, "DaoIntDivide", 2, 2, WholeDivision<false>);
  Register(db, "DaoMod", 2, 2, WholeDivision<true>);
  RegisterTextFunctions(db);
  RegisterNumberFunctions(db);
  RegisterConversions(db);
  RegisterDateFunctions(db);
  RegisterFormat(db);
  RegisterAggregates(db);
}

}  // namespace engine::sql
