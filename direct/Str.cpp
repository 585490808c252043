#include "direct/Str.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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

}  // namespace

void AppendStr(std::string& text, double value) {
  // Whole numbers of up to 15 digits, the common case (a row's number): every
  // digit is exact and the form is fixed, so the digits are the integer's,
  // written from the last.
  if (std::fabs(value) < kFirstExponentForm && value == std::trunc(value)) {
    char digits[1 + kSignificantDigits];
    char* const end = digits + sizeof digits;
    char* first = end;
    auto whole = static_cast<std::uint64_t>(std::fabs(value));
    do {
      *--first = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    *--first = value < 0 ? '-' : ' ';
    text.append(first, end);
    return;
  }
  if (std::isnan(value)) {
    text += " NaN";
    return;
  }
  if (std::isinf(value)) {
    text += value > 0 ? " Infinity" : "-Infinity";
    return;
  }
  text += value < 0 ? '-' : ' ';
  const Decimal d = ToDecimal(std::fabs(value));
  const int placesAfterPoint = static_cast<int>(d.digits.size()) - d.exponent - 1;
  const bool fixed = d.exponent < kSignificantDigits && placesAfterPoint <= kSignificantDigits;
  text += fixed ? FixedForm(d) : ExponentForm(d);
}

std::string Str(double value) {
  std::string text;
  AppendStr(text, value);
  return text;
}

}  // namespace rapalo
