#include "direct/Str.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace rapalo {
namespace {

constexpr int kSignificantDigits = 15;
// 10^15: the smallest whole number that needs more places than there are
// significant digits, so the first written in exponent form.
constexpr double kFirstExponentForm = 1e15;

// The significant digits (trailing zeros removed, at least one) and the
// decimal exponent of the first of them: value = d.ddd x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double magnitude) {
  std::array<char, 40> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e = text.find('e');

  Decimal decimal;
  for (const char c : text.substr(0, e))
    if (c != '.') decimal.digits += c;
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();

  const std::string_view exponent = text.substr(e + 1);
  const std::size_t skip = exponent.front() == '+' ? 1 : 0;
  std::from_chars(exponent.data() + skip, exponent.data() + exponent.size(), decimal.exponent);
  return decimal;
}

std::string ExponentForm(const Decimal& d) {
  std::string text(1, d.digits.front());
  if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
  std::string digits = std::to_string(std::abs(d.exponent));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return text + (d.exponent < 0 ? "E-" : "E+") + digits;
}

std::string FixedForm(const Decimal& d) {
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return '.' + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  const int whole = d.exponent + 1;
  if (count <= whole) return d.digits + std::string(static_cast<std::size_t>(whole - count), '0');
  return d.digits.substr(0, static_cast<std::size_t>(whole)) + '.' + d.digits.substr(static_cast<std::size_t>(whole));
}

// The digits of n, written backwards so that the last ends just before end,
// two at a time; the first digit written.
template <class Unsigned>
char16_t* WriteDigits(Unsigned n, char16_t* end) {
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  while (n >= 100) {
    const auto pair = static_cast<unsigned>(n % 100) * 2;
    n /= 100;
    end -= 2;
    end[0] = static_cast<char16_t>(kPairs[pair]);
    end[1] = static_cast<char16_t>(kPairs[pair + 1]);
  }
  if (n >= 10) {
    const auto pair = static_cast<unsigned>(n) * 2;
    end -= 2;
    end[0] = static_cast<char16_t>(kPairs[pair]);
    end[1] = static_cast<char16_t>(kPairs[pair + 1]);
  } else {
    *--end = static_cast<char16_t>(u'0' + n);
  }
  return end;
}

// How many decimal digits n has: about log10(2) of its bits, then one
// comparison.
int DigitCount(std::uint64_t n) {
  static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                              1000000000, 10000000000, 100000000000, 1000000000000,
                                              10000000000000, 100000000000000, 1000000000000000,
                                              10000000000000000, 100000000000000000, 1000000000000000000,
                                              10000000000000000000u};
  if (n < 10) return 1;
  const auto guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);  // floor(log10(2^bits)), at most 19
  return guess + (n >= kPowers[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Whole numbers of up to 15 digits, the common case (a row's number): every
// digit is exact and the form is fixed, so the digits are the integer's,
// written in place from the last. Their length, or 0 for any other value.
std::size_t WriteWhole(double value, char16_t* out) {
  if (!(std::fabs(value) < kFirstExponentForm)) return 0;
  const auto whole = static_cast<std::int64_t>(value);
  if (static_cast<double>(whole) != value) return 0;
  const std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
  const int digits = DigitCount(magnitude);
  out[0] = whole < 0 ? u'-' : u' ';
  char16_t* const end = out + 1 + digits;
  if (magnitude <= 0xFFFFFFFFu)
    WriteDigits(static_cast<std::uint32_t>(magnitude), end);
  else
    WriteDigits(magnitude, end);
  return static_cast<std::size_t>(1 + digits);
}

// Every value that is not a whole number of up to 15 digits.
std::string StrOther(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value > 0 ? " Infinity" : "-Infinity";
  std::string text(1, value < 0 ? '-' : ' ');
  const Decimal d = ToDecimal(std::fabs(value));
  const int placesAfterPoint = static_cast<int>(d.digits.size()) - d.exponent - 1;
  const bool fixed = d.exponent < kSignificantDigits && placesAfterPoint <= kSignificantDigits;
  text += fixed ? FixedForm(d) : ExponentForm(d);
  return text;
}

// Str of every value but the whole numbers, out of line: the row numbers'
// path saves no registers for it.
[[gnu::noinline]] std::size_t WriteOther(double value, char16_t* out) {
  const std::string other = StrOther(value);
  const std::size_t length = std::min(other.size(), kStrMaxLength);
  std::copy(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(length), out);  // ASCII
  return length;
}

}  // namespace

std::size_t WriteStr(double value, char16_t* out) {
  if (const std::size_t length = WriteWhole(value, out)) return length;
  return WriteOther(value, out);
}

std::string Str(double value) {
  char16_t text[kStrMaxLength];
  const std::size_t length = WriteStr(value, text);
  return std::string(text, text + length);
}

}  // namespace rapalo
