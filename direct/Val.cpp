/*
 * Reads the leading number of a text through a Cursor that hides blanks, tabs and line feeds, so
 * digits split by them still join. Val either hands "&H" or "&O" to ReadRadix, or gathers the
 * sign, digits, point and exponent into a plain string for from_chars. The sign is applied at the
 * end, so from_chars never sees it.
 */
#include "direct/Val.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace rapalo {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of text with the skipped ones left out, read one by one.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { SkipBlanks(); }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Next() {
    ++pos_;
    SkipBlanks();
  }

 private:
  void SkipBlanks() {
    while (!AtEnd() && IsSkipped(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is at least any radix, so a non-digit, or the '\0' that Peek returns at the end, stops the
  // digit loop.
  return 99;
}

// "&H..." or "&O..." after the '&'.
double ReadRadix(Cursor& in) {
  const char kind = in.Peek();
  const int radix = (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
  // Any other character after '&' reads 0 without being consumed.
  if (radix == 0) return 0;
  in.Next();
  const int shortDigits = radix == 16 ? 4 : 6;
  std::uint32_t value = 0;
  int digits = 0;
  while (DigitValue(in.Peek()) < radix) {
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(DigitValue(in.Peek()));
    ++digits;
    in.Next();
  }
  // E.g. &HFFFF (four digits) reads -1 and &H0FFFF (five) reads 65535; &O177777 (six) reads -1.
  if (digits <= shortDigits) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(value);
}

}  // namespace

double Val(std::string_view text) {
  Cursor in(text);
  if (in.Peek() == '&') {
    in.Next();
    return ReadRadix(in);
  }

  // Gather sign, digits, point and exponent in the plain form from_chars
  // reads, which does not depend on the locale.
  std::string number;
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Next();
  }
  bool anyDigit = false;
  while (IsDigit(in.Peek())) {
    number += in.Peek();
    anyDigit = true;
    in.Next();
  }
  if (in.Peek() == '.') {
    number += '.';
    in.Next();
    while (IsDigit(in.Peek())) {
      number += in.Peek();
      anyDigit = true;
      in.Next();
    }
  }
  // A lone sign or point reads 0, and a sign then gives a positive zero.
  if (!anyDigit) return 0;

  const char e = in.Peek();
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    std::string exponent = "e";
    in.Next();
    if (in.Peek() == '+' || in.Peek() == '-') {
      if (in.Peek() == '-') exponent += '-';
      in.Next();
    }
    bool exponentDigit = false;
    while (IsDigit(in.Peek())) {
      exponent += in.Peek();
      exponentDigit = true;
      in.Next();
    }
    // An exponent marker with no digits is dropped, so "12E" and "12E+" both read 12.
    if (exponentDigit) number += exponent;
  }

  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one, the exponent's sign says.
    const bool tiny = number.find("e-") != std::string::npos;
    // E.g. "1e400" gives HUGE_VAL and then "-1e400" gives its negative, while "1e-400" gives 0.
    value = tiny ? 0.0 : HUGE_VAL;
  }
  // Applied after the conversion, so "-0" reads as negative zero.
  return negative ? -value : value;
}

}  // namespace rapalo
