/*
 * Turns DAO SQL text into tokens in one left-to-right pass, choosing each token's kind by its
 * first character. The kinds are names (flagged reserved through a letter-indexed lookup in
 * kReserved), bracketed names, quoted text with doubled quotes, #dates# converted at once to day
 * numbers, numbers kept as written, and one- or two-character symbols. Dates go through
 * ParseDateLiteral, which uses DateReader as a cursor over the text between the #s and ReadTime
 * for the time part. Every lexical error throws through Refuse with a 1-based character position
 * and up to 40 characters of text from there.
 */
#include "engine/sql/Lexer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/sql/Calendar.h"
#include "engine/storage/Errors.h"

namespace engine::sql {
namespace {

// Words that are never a bare name, in order for a binary search.
constexpr std::array<std::string_view, 62> kReserved = {
    "ADD",      "ALL",      "ALTER",  "AND",    "ANY",     "AS",          "ASC",     "BETWEEN",  "BY",
    "COLUMN",   "CONSTRAINT", "CREATE", "DELETE", "DESC",  "DISALLOW",    "DISTINCT", "DISTINCTROW", "DROP",
    "EQV",      "EXISTS",   "FALSE",  "FOREIGN", "FROM",   "GROUP",       "HAVING",  "IGNORE",   "IMP",
    "IN",       "INDEX",    "INNER",  "INSERT", "INTO",    "IS",          "JOIN",    "KEY",      "LEFT",
    "LIKE",     "MOD",      "NO",     "NOT",    "NULL",    "ON",          "OR",      "ORDER",    "OUTER",
    "PARAMETERS", "PERCENT", "PRIMARY", "REFERENCES", "RIGHT", "SELECT",   "SET",     "SOME",     "TABLE",
    "TOP",      "TRUE",     "UNION",  "UNIQUE", "UPDATE",  "VALUES",      "WHERE",   "XOR",
};
// The kFirst ranges in IsReservedWord depend on this order, so a word added out of order fails the
// build here instead of being silently missed.
static_assert(std::is_sorted(kReserved.begin(), kReserved.end()));
// The length of DISTINCTROW, the longest word, and the exact size of IsReservedWord's stack
// buffer.
constexpr std::size_t kLongestReserved = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Names take letters, digits, '_' and every byte of a UTF-8 sequence.
bool IsNameStart(char c) {
  // Any byte of 0x80 or above counts as a letter, so a name can hold UTF-8 characters without
  // decoding them.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// position is 0-based and the message shows it 1-based, so an error at offset 0 reads "at
// character 1".
[[noreturn]] void Refuse(std::string_view sql, std::size_t position, const std::string& what) {
  throw DaoException(dao::errQueryExpression,
                     what + " at character " + std::to_string(position + 1) + ": '" +
                         std::string(sql.substr(position, 40)) + "'");
}

// A cursor over the text between the #s. Take and TakeWord move only on a match, but Number keeps
// the digits it consumed even when it returns false.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  void SkipSpaces() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  bool Done() {
    SkipSpaces();
    return at_ == text_.size();
  }
  // Up to five digits; false when there are none.
  bool Number(std::int64_t* value, std::size_t* digits) {
    *value = 0;
    *digits = 0;
    // Stops after five digits; the return check then fails when a sixth digit follows, so 123456
    // is refused instead of being read as 12345 and 6.
    while (at_ < text_.size() && IsDigit(text_[at_]) && *digits < 5) {
      *value = *value * 10 + (text_[at_] - '0');
      ++at_;
      ++*digits;
    }
    return *digits > 0 && !(at_ < text_.size() && IsDigit(text_[at_]));
  }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool TakeWord(std::string_view word) {
    // word must be upper case, because only the text's letters are folded: am, Am and AM all match
    // "AM".
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text_[at_ + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    at_ += word.size();
    return true;
  }
  std::size_t At() const { return at_; }
  void Reset(std::size_t at) { at_ = at; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// h:nn[:ss] [AM|PM] as a fraction of a day.
bool ReadTime(DateReader& reader, double* fraction) {
  // s starts at 0, so h:nn without seconds reads as h:nn:00.
  std::int64_t h, n, s = 0;
  std::size_t digits;
  if (!reader.Number(&h, &digits) || !reader.Take(':') || !reader.Number(&n, &digits)) return false;
  // A second ':' commits to seconds, so 10:30: with nothing after it fails.
  if (reader.Take(':') && !reader.Number(&s, &digits)) return false;
  reader.SkipSpaces();
  // 12 AM is hour 0 and 12 PM stays 12: 12:30 AM gives 1800/86400, about 0.0208, and 1:00 PM gives
  // 13/24.
  if (reader.TakeWord("AM")) {
    if (h < 1 || h > 12) return false;
    if (h == 12) h = 0;
  } else if (reader.TakeWord("PM")) {
    if (h < 1 || h > 12) return false;
    if (h != 12) h += 12;
  }
  // Without AM or PM the hour is on a 24-hour clock and must be 0 to 23.
  if (h > 23 || n > 59 || s > 59) return false;
  *fraction = static_cast<double>(h * 3600 + n * 60 + s) / 86400.0;
  return true;
}

}  // namespace

bool IsReservedWord(std::string_view word) {
  // Words outside 2 to 11 characters can't be reserved, and rejecting them first keeps the copy
  // below inside the 11-byte buffer.
  if (word.size() < 2 || word.size() > kLongestReserved) return false;
  char upper[kLongestReserved];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // A first character that is not a letter (a digit, '_' or a UTF-8 byte) can't begin a keyword
  // and would also index kFirst out of range.
  if (upper[0] < 'A' || upper[0] > 'Z') return false;
  // The words of one first letter lie together.
  static const auto kFirst = [] {
    // kFirst[n] is the index of the first word whose first letter is 'A'+n or later, and
    // kFirst[26] is the array's size. For B, the words run from kFirst[1] = 7 (BETWEEN) up to
    // kFirst[2] = 9 (COLUMN).
    std::array<std::uint8_t, 27> first{};
    for (int letter = 0; letter <= 26; ++letter) {
      std::size_t i = 0;
      while (i < kReserved.size() && kReserved[i][0] < 'A' + letter) ++i;
      first[static_cast<std::size_t>(letter)] = static_cast<std::uint8_t>(i);
    }
    return first;
  }();
  const auto letter = static_cast<std::size_t>(upper[0] - 'A');
  const std::string_view wanted(upper, word.size());
  for (std::size_t i = kFirst[letter]; i < kFirst[letter + 1]; ++i)
    if (kReserved[i] == wanted) return true;
  return false;
}

bool ParseDateLiteral(std::string_view text, double* days) {
  DateReader reader(text);
  reader.SkipSpaces();
  const std::size_t start = reader.At();
  std::int64_t a, b, c;
  std::size_t digitsA, digitsB, digitsC;
  bool haveDate = false;
  std::int64_t day = 0;
  // The first number is part of a date only when '/' or '-' follows it; otherwise the text is
  // tried from its start as a time alone.
  if (reader.Number(&a, &digitsA) && (reader.Peek('/') || reader.Peek('-'))) {
    // The same separator must appear twice: 1/2/2000 and 2000-1-2 are read, but 1/2-2000 is not.
    const char separator = reader.Peek('/') ? '/' : '-';
    reader.Take(separator);
    if (!reader.Number(&b, &digitsB) || !reader.Take(separator) || !reader.Number(&c, &digitsC)) return false;
    std::int64_t y, m, d;
    // Three or more leading digits mean year first, so 2000/1/2 is 2 January 2000.
    if (digitsA >= 3) {  // yyyy-mm-dd, yyyy/mm/dd
      y = a, m = b, d = c;
    } else {  // m/d/yyyy as DAO's SQL reads it, whatever the locale
      m = a, d = b, y = c;
      // A year of one or two digits below 30 becomes 20xx and any other becomes 19xx, so 1/2/29 is
      // 2029 and 1/2/30 is 1930.
      if (digitsC <= 2) y += y < 30 ? 2000 : 1900;
    }
    // The day is checked against its own month, so 2/30/2000 is refused instead of rolling into
    // March.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    day = DaysFromEpoch(y, m, d);
    haveDate = true;
  } else {
    // No date here, so rewind to the start and let ReadTime see the first number again.
    reader.Reset(start);
  }
  double fraction = 0;
  // A time alone is accepted (12:00 gives 0.5); empty text, or text with neither a date nor a
  // time, is refused.
  if (!reader.Done()) {
    if (!ReadTime(reader, &fraction) || !reader.Done()) return false;
  } else if (!haveDate) {
    return false;
  }
  // Before 1899-12-30 the day counts down and the time still counts up:
  // -1.25 is 1899-12-29 06:00, as DAO keeps dates.
  *days = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
  return true;
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  // A guess of one token per four characters, plus room for End; it only presizes the vector.
  tokens.reserve(sql.size() / 4 + 2);
  std::size_t at = 0;
  const std::size_t size = sql.size();
  while (true) {
    while (at < size && IsSpace(sql[at])) ++at;
    // Each pass appends a token first. The token appended when only spaces remain keeps the
    // default End kind and becomes the last token, positioned at the text's end.
    Token& token = tokens.emplace_back();
    token.position = at;
    if (at == size) {
      token.end = at;
      return tokens;
    }
    const char c = sql[at];
    if (IsNameStart(c)) {
      const std::size_t start = at;
      while (at < size && IsNameChar(sql[at])) ++at;
      token.kind = TokenKind::Name;
      token.text.assign(sql.data() + start, at - start);
      // The reserved flag is set here, so the parser treats a bare keyword differently from the
      // same word in brackets.
      token.reserved = IsReservedWord(token.text);
    } else if (c == '[') {
      // The first ']' ends the name; nothing escapes a ']' inside a bracketed name.
      const std::size_t close = sql.find(']', at + 1);
      if (close == std::string_view::npos) Refuse(sql, at, "A name in brackets has no closing ']'");
      token.kind = TokenKind::BracketName;
      token.text = std::string(sql.substr(at + 1, close - at - 1));
      if (token.text.empty()) Refuse(sql, at, "An empty name in brackets");
      for (char inside : token.text)
        if (inside == '[' || inside == '\0') Refuse(sql, at, "A name in brackets holds '[' or NUL");
      at = close + 1;
    } else if (c == '"' || c == '\'') {
      token.kind = TokenKind::Text;
      ++at;
      while (true) {
        if (at == size) Refuse(sql, token.position, "Text without its closing quote");
        if (sql[at] == c) {
          // A doubled opening quote is one literal quote, so 'it''s' gives it's. The other kind of
          // quote inside is plain text.
          if (at + 1 < size && sql[at + 1] == c) {
            token.text += c;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        if (sql[at] == '\0') Refuse(sql, at, "Text holds a NUL character");
        token.text += sql[at++];
      }
    } else if (c == '#') {
      const std::size_t close = sql.find('#', at + 1);
      if (close == std::string_view::npos) Refuse(sql, at, "A date without its closing '#'");
      token.kind = TokenKind::Date;
      // The date is converted now, and the token keeps the day number instead of the text.
      if (!ParseDateLiteral(sql.substr(at + 1, close - at - 1), &token.date))
        Refuse(sql, at, "Syntax error in date");
      at = close + 1;
    } else if (IsDigit(c) || (c == '.' && at + 1 < size && IsDigit(sql[at + 1]))) {
      const std::size_t start = at;
      while (at < size && IsDigit(sql[at])) ++at;
      if (at < size && sql[at] == '.') {
        ++at;
        while (at < size && IsDigit(sql[at])) ++at;
      }
      // An exponent counts only with at least one digit; in 1e the e is left unread, and the name
      // check below refuses it.
      if (at < size && (sql[at] == 'e' || sql[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < size && (sql[exponent] == '+' || sql[exponent] == '-')) ++exponent;
        if (exponent < size && IsDigit(sql[exponent])) {
          at = exponent;
          while (at < size && IsDigit(sql[at])) ++at;
        }
      }
      // A letter right after a number, as in 12abc, is refused instead of yielding a number
      // followed by a name.
      if (at < size && IsNameStart(sql[at])) Refuse(sql, start, "Syntax error in number");
      token.kind = TokenKind::Number;
      token.text.assign(sql.data() + start, at - start);
    } else {
      token.kind = TokenKind::Symbol;
      const char next = at + 1 < size ? sql[at + 1] : '\0';
      // Only <>, <= and >= pair up; => and =< come out as two separate symbols.
      if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=')) {
        token.text = std::string(sql.substr(at, 2));
        at += 2;
      } else {
        static constexpr std::string_view kSymbols = "(),;.!*+-/\\^&=<>";
        if (kSymbols.find(c) == std::string_view::npos) {
          Refuse(sql, at, c == '\0' ? std::string("A NUL character") : "The character '" + std::string(1, c) + "'");
        }
        token.text = std::string(1, c);
        ++at;
      }
    }
    token.end = at;
  }
}

}  // namespace engine::sql
