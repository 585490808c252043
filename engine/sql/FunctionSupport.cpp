/*
 * Supplies the helpers that the DAO-style SQL functions share. It has argument readers that turn
 * SQLite values into numbers, whole numbers, dates or text, a UTF-8 decoder and encoder with case
 * folding, and conversion of doubles to and from DAO's text. Number text and decimal rounding both
 * start from DigitsOf, which takes the 15 significant digits that printf gives. A reader that can
 * fail sets an error result through Fail and returns false, so its caller returns at once without
 * setting any other result.
 */
#include "engine/sql/FunctionSupport.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/sql/Calendar.h"
#include "engine/sql/Lexer.h"
#include "engine/storage/Sqlite.h"

namespace engine::sql::functions {
namespace {

// The 15 significant digits DAO shows of a finite, nonzero magnitude, and
// the power of ten of the first.
struct Digits {
  char digits[15];
  int exponent = 0;
};

// Reads the digits off printf's "%.14e" form, which rounds to 15 significant digits: 1234.5 prints
// as "1.23450000000000e+03", giving the digits 123450000000000 and the exponent 3.
Digits DigitsOf(double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
  Digits out;
  out.digits[0] = buffer[0];
  for (int i = 1; i < 15; ++i) out.digits[i] = buffer[i + 1];  // past the '.'
  // The digits take indexes 0 to 15 with the point at 1, so the 'e' sits at 16 and atoi reads the
  // signed exponent from 17, as "+03".
  out.exponent = std::atoi(buffer + 17);                         // past "e"
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads "&H..." as hexadecimal and, for any other second character, the rest as octal; a prefix
// with no digits, as "&H", fails. &HFFFF reads 65535, which fits 16 bits and so becomes the
// Integer -1, while &H10000 stays 65536 as a Long.
bool ParseRadix(std::string_view text, double* value) {
  const int radix = text[1] == 'H' || text[1] == 'h' ? 16 : 8;
  std::uint64_t n = 0;
  if (text.size() < 3) return false;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Rejects 8 and 9 in octal; letters have already failed above unless the radix is 16.
    if (digit >= radix) return false;
    n = n * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    // Checked after each digit, so n is at most 0xFFFFFFFF before the next multiply and the 64-bit
    // value cannot wrap.
    if (n > 0xFFFFFFFFu) return false;
  }
  // As VBA reads &H and &O: an Integer when it fits 16 bits, else a Long.
  *value = n <= 0xFFFF ? static_cast<double>(static_cast<std::int16_t>(n))
                       : static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
  return true;
}

}  // namespace

// Each count from fewest to most gets its own registration of the same callback with no user data;
// fewest above most registers nothing. A failing registration throws through ThrowSqlite, and the
// counts already registered stay registered.
void Register(sqlite3* db, const char* name, int fewest, int most, Function function, bool deterministic) {
  const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministic ? SQLITE_DETERMINISTIC : 0);
  for (int args = fewest; args <= most; ++args) {
    const int rc = sqlite3_create_function_v2(db, name, args, flags, nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  }
}

bool AnyNull(int argc, sqlite3_value** args) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(args[i]) == SQLITE_NULL) return true;
  return false;
}

// With Problem::TypeMismatch, the function "F" and the detail "'x' is not a number", the message
// is "Type mismatch in F: 'x' is not a number."
void Fail(sqlite3_context* context, Problem problem, std::string_view function, std::string_view detail) {
  std::string message;
  switch (problem) {
    case Problem::InvalidCall: message = "Invalid procedure call or argument"; break;
    case Problem::Overflow: message = "Overflow"; break;
    case Problem::TypeMismatch: message = "Type mismatch"; break;
  }
  message += " in ";
  message += function;
  message += ": ";
  message += detail;
  message += '.';
  // SQLite copies the message, so the local string may be freed on return.
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

// Drops everything after the 40th byte, with nothing marking the cut.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text.substr(0, 40));
  quoted += '\'';
  return quoted;
}

// Decodes the character at *at, which must lie inside text, and moves *at past it. Lead bytes 0xC0
// to 0xF7 announce 2, 3 or 4 bytes. A sequence that runs past the end or holds a byte other than
// 10xxxxxx falls back to the lead byte alone, and a stray continuation byte or a byte from 0xF8 up
// is returned as its own value. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t NextChar(std::string_view text, std::size_t* at) {
  const auto byte = static_cast<unsigned char>(text[*at]);
  char32_t c = byte;
  std::size_t length = 1;
  if (byte >= 0xC0 && byte < 0xF8) {
    length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (*at + length <= text.size()) {
      // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and 0x07 for
      // four.
      c = byte & (0x3F >> (length - 1));
      for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[*at + i]);
        if ((next & 0xC0) != 0x80) {
          c = byte;
          length = 1;
          break;
        }
        c = (c << 6) | (next & 0x3F);
      }
    } else {
      length = 1;
    }
  }
  *at += length;
  return c;
}

// ASCII folds without calling ICU; every other code point goes through ICU's default simple
// folding, one code point in and one out.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// Writes the 1- to 4-byte form chosen by value, so NextChar's 0xE9 goes back out as C3 A9.
void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Steps with NextChar, so a malformed byte counts as one character; a count of zero or less gives
// 0.
std::size_t SkipChars(std::string_view text, std::int64_t count) {
  std::size_t at = 0;
  for (std::int64_t i = 0; i < count && at < text.size(); ++i) NextChar(text, &at);
  return at;
}

std::int64_t CountChars(std::string_view text) {
  std::int64_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) NextChar(text, &at);
  return count;
}

// Zero of either sign gives "0", and NaN and the infinities get fixed words. Otherwise the 15
// digits lose their trailing zeros and are laid out by the exponent: 1234.5 keeps 12345 with
// exponent 3 and prints "1234.5", 100 keeps 1 and pads to "100", 0.0001 prints "0.0001", while
// 0.00001 becomes "1E-05" and 1e15 becomes "1E+15".
std::string NumberText(double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  const Digits d = DigitsOf(std::fabs(value));
  int count = 15;
  while (count > 1 && d.digits[count - 1] == '0') --count;
  std::string text = value < 0 ? "-" : "";
  // %02d pads small exponents to two digits and lets larger ones grow, as in "1E+300".
  if (d.exponent >= 15 || d.exponent <= -5) {
    text += d.digits[0];
    if (count > 1) {
      text += '.';
      text.append(d.digits + 1, static_cast<std::size_t>(count - 1));
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return text + exponent;
  }
  // Exponent -3 writes "0.00" and then the digits.
  if (d.exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    text.append(d.digits, static_cast<std::size_t>(count));
    return text;
  }
  // Digits before the point are padded with zeros once the kept digits run out; digits after the
  // point appear only when any remain.
  const int whole = d.exponent + 1;
  for (int i = 0; i < whole; ++i) text += i < count ? d.digits[i] : '0';
  if (count > whole) {
    text += '.';
    text.append(d.digits + whole, static_cast<std::size_t>(count - whole));
  }
  return text;
}

// Copies the accepted characters into clean in the form strtod reads, and converts only when the
// whole trimmed text was consumed. *value may be written even when false is returned.
bool ParseNumberText(std::string_view text, double* value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // Any text of two or more characters that starts with '&' is read as a radix literal or not at
  // all.
  if (text.size() >= 2 && text[0] == '&') return ParseRadix(text, value);
  std::string clean;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) clean += text[at++];
  bool digits = false;
  // A comma counts only after a digit and is dropped: "1,234.5" becomes "1234.5", ",5" fails, and
  // "1,,2" reads 12.
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || (text[at] == ',' && digits))) {
    if (text[at] != ',') {
      clean += text[at];
      digits = true;
    }
    ++at;
  }
  if (at < text.size() && text[at] == '.') {
    clean += text[at++];
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      clean += text[at++];
      digits = true;
    }
  }
  if (!digits) return false;
  // A D exponent, as in "1D3", is rewritten to 'e' and gives 1000; the exponent needs at least one
  // digit, so "1E" fails.
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
    clean += 'e';
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) clean += text[at++];
    bool exponentDigits = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      clean += text[at++];
      exponentDigits = true;
    }
    if (!exponentDigits) return false;
  }
  if (at != text.size()) return false;
  *value = std::strtod(clean.c_str(), nullptr);
  // A text too large for a double, such as "1E999", turns infinite and fails here.
  return std::isfinite(*value);
}

// Rounds the 15-digit decimal form rather than the binary value. The kept digits become an
// integer, the next digit and any beyond it decide the rounding, and "<kept>e<-decimals>" goes
// through strtod to give the nearest double. Zero, the infinities and NaN come back unchanged.
double RoundDecimal(double value, int decimals, bool halfEven) {
  if (value == 0 || !std::isfinite(value)) return value;
  const Digits d = DigitsOf(std::fabs(value));
  // For 2.675, stored just below that but shown as 2.67500000000000, at two places: exponent 0,
  // last 2, kept 267 and next '5', so the result is 2.68. With negative decimals, as 1234 at -2,
  // last is 1 and the result is 1200.
  const int last = d.exponent + decimals;  // index of the last digit kept
  // All 15 digits kept: the value as it is, but whole when asked for.
  if (last >= 14) return decimals == 0 ? std::nearbyint(value) : value;
  // Every kept digit would lie before the first significant one, as for 0.004 at one place (last
  // -2), so only the sign survives. At last -1, as for 0.05 at one place, kept is 0 and the first
  // digit alone decides: 0 when halving to even, 0.1 otherwise.
  if (last < -1) return std::copysign(0.0, value);
  std::int64_t kept = 0;
  for (int i = 0; i <= last; ++i) kept = kept * 10 + (d.digits[i] - '0');
  const char next = d.digits[last + 1];
  bool restNonzero = false;
  for (int i = last + 2; i < 15; ++i) restNonzero = restNonzero || d.digits[i] != '0';
  // A value is exactly half only when the next digit is 5 and all beyond it are 0. Then halfEven
  // rounds up only an odd kept, so 2.5 gives 2 and 3.5 gives 4. Otherwise halves go away from
  // zero, because the sign is added afterwards.
  if (next > '5' || (next == '5' && (restNonzero || !halfEven || kept % 2 == 1))) ++kept;
  char buffer[48];
  // kept has at most 15 digits, so it fits 64 bits and the text fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%s%llde%d", value < 0 ? "-" : "", static_cast<long long>(kept), -decimals);
  return std::strtod(buffer, nullptr);
}

std::string_view TextOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // sqlite3_value_text runs before sqlite3_value_bytes, so the count is that of the UTF-8 text
  // just produced; a NULL value gives an empty view.
  return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// Integers print in full through std::to_string instead of NumberText's 15 digits; NULL gives an
// empty text and a blob its raw bytes.
std::string TextArg(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return NumberText(sqlite3_value_double(value));
    case SQLITE_NULL: return {};
    default: return std::string(TextOf(value));
  }
}

// Integers and reals convert directly. A text must read wholly as a number or, failing that, as a
// date literal, so "1,000" gives 1000. NULL and blobs take the default branch and fail as Type
// mismatch.
bool NumberArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, double* out) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: *out = sqlite3_value_double(value); return true;
    case SQLITE_TEXT: {
      const std::string_view text = TextOf(value);
      if (ParseNumberText(text, out) || ParseDateLiteral(text, out)) return true;
      Fail(context, Problem::TypeMismatch, function, Quoted(text).append(" is not a number"));
      return false;
    }
    default: Fail(context, Problem::TypeMismatch, function, "the value is not a number"); return false;
  }
}

// Reals and texts go through NumberArg and nearbyint, so under the default rounding mode 2.5 gives
// 2 and 3.5 gives 4.
bool WholeArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, std::int64_t lowest,
              std::int64_t highest, std::int64_t* out) {
  if (sqlite3_value_type(value) == SQLITE_INTEGER) {
    *out = sqlite3_value_int64(value);
  } else {
    double number;
    if (!NumberArg(context, value, function, &number)) return false;
    const double rounded = std::nearbyint(number);
    // The check is made on the double before any cast, and it is negated so that NaN fails it.
    if (!(rounded >= static_cast<double>(lowest) && rounded <= static_cast<double>(highest))) {
      Fail(context, Problem::Overflow, function,
           NumberText(number) + " is beyond " + std::to_string(lowest) + " to " + std::to_string(highest));
      return false;
    }
    *out = static_cast<std::int64_t>(rounded);
  }
  // This is the only range check that an integer argument meets; for a rounded real it repeats the
  // check above.
  if (*out < lowest || *out > highest) {
    Fail(context, Problem::Overflow, function,
         std::to_string(*out) + " is beyond " + std::to_string(lowest) + " to " + std::to_string(highest));
    return false;
  }
  return true;
}

// A text is tried as a date literal first and as a number second, the reverse of NumberArg's
// order; other types go through NumberArg. Whatever the number, MomentOf must accept it, or the
// call fails as InvalidCall.
bool DateArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, double* out) {
  if (sqlite3_value_type(value) == SQLITE_TEXT) {
    const std::string_view text = TextOf(value);
    if (!ParseDateLiteral(text, out) && !ParseNumberText(text, out)) {
      Fail(context, Problem::TypeMismatch, function, Quoted(text).append(" is not a date"));
      return false;
    }
  } else if (!NumberArg(context, value, function, out)) {
    return false;
  }
  Moment moment;
  if (!MomentOf(*out, &moment)) {
    Fail(context, Problem::InvalidCall, function, NumberText(*out) + " is no date from the year 100 to 9999");
    return false;
  }
  return true;
}

void ResultReal(sqlite3_context* context, std::string_view function, double value) {
  // NaN and both infinities become the Overflow error instead of a result.
  if (!std::isfinite(value)) {
    Fail(context, Problem::Overflow, function, "the result is too large");
    return;
  }
  sqlite3_result_double(context, value);
}

bool FitsLength(sqlite3_context* context, std::int64_t bytes) {
  // A limit argument of -1 only reads the connection's current SQLITE_LIMIT_LENGTH; a negative
  // size fails as well.
  if (bytes >= 0 && bytes <= sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1)) return true;
  sqlite3_result_error_toobig(context);
  return false;
}

void ResultText(sqlite3_context* context, std::string&& text) {
  if (!FitsLength(context, static_cast<std::int64_t>(text.size()))) return;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the moved-in string can be destroyed on
  // return.
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace engine::sql::functions
