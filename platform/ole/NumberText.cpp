// Reading and writing numbers as invariant text.
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/ole/NumberText_internal.h"

namespace ole_internal {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Exponent digits stop adding once this is reached, so a long run of digits cannot overflow the
// exponent.
constexpr long kExponentLimit = 100000;  // far beyond any representable value

// Splits shortest scientific text "d.ddde+XX" into its digits and exponent.
template <typename Real>
void ShortestDigits(Real value, std::string* digits, int* exponent) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as value: 1234.5 gives
  // "1.2345e+03", hence digits "12345" and exponent 3.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  digits->clear();
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') *digits += c;
  int parsed = 0;
  const std::string_view exponentText = text.substr(e + 1);
  // from_chars accepts a '-' but not a '+', so the plus sign is skipped.
  const char* first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(first, exponentText.data() + exponentText.size(), parsed);
  *exponent = parsed;
  while (digits->size() > 1 && digits->back() == '0') digits->pop_back();
}

template <typename Real>
std::string FormatReal(Real value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(value), &digits, &exponent);
  const int count = static_cast<int>(digits.size());
  std::string text = value < 0 ? "-" : "";
  // Plain notation is used for exponents −5 to 14, scientific otherwise: 0.00012 (digits "12",
  // exponent −4) writes "0." + "000" + "12".
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      text += "0.";
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += digits;
    } else if (exponent + 1 >= count) {
      text += digits;
      text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(exponent + 1));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return text;
  }
  text += digits[0];
  if (count > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  // The exponent has at least two digits: 1e-7 writes "1E-07".
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

}  // namespace

// Normalizes the text to digits without leading or trailing zeros and a power of ten. Example: "
// -012.3400e2 " keeps "123400" with 4 fraction digits, giving exponent 2 − 4 = −2, then drops two
// zeros to digits "1234", exponent 0, negative.
bool ParseDecimal(std::u16string_view text, DecimalText* out) {
  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (pos < end && IsSpace(text[pos])) ++pos;

  DecimalText number;
  if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) number.negative = text[pos++] == u'-';

  bool anyDigit = false, afterPoint = false;
  long fractionDigits = 0;
  std::string allDigits;
  for (; pos < end; ++pos) {
    const char16_t c = text[pos];
    if (IsDigit(c)) {
      anyDigit = true;
      // Zeros after the point are kept so fractionDigits counts them: "0.05" collects "05" with 2
      // fraction digits and becomes digits "5", exponent −2.
      if (allDigits.empty() && c == u'0' && !afterPoint) continue;  // leading zero
      allDigits += static_cast<char>(c);
      if (afterPoint) ++fractionDigits;
    } else if (c == u'.' && !afterPoint) {
      afterPoint = true;
    } else {
      break;
    }
  }
  // Text such as ".", "-" or nothing at all fails; "0" passes and ends with empty digits.
  if (!anyDigit) return false;

  long exponent = 0;
  if (pos < end && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) negativeExponent = text[pos++] == u'-';
    // An 'e' must be followed by at least one digit, after an optional sign.
    if (pos >= end || !IsDigit(text[pos])) return false;
    for (; pos < end && IsDigit(text[pos]); ++pos)
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[pos] - u'0');
    if (negativeExponent) exponent = -exponent;
  }
  while (pos < end && IsSpace(text[pos])) ++pos;
  if (pos != end) return false;

  // Leading zeros after the point were kept in allDigits; drop them now.
  const std::size_t firstNonZero = allDigits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) {
    allDigits.clear();
  } else {
    allDigits.erase(0, firstNonZero);
  }
  exponent -= fractionDigits;
  // Trailing zeros only scale the value.
  while (!allDigits.empty() && allDigits.back() == '0') {
    allDigits.pop_back();
    ++exponent;
  }
  number.digits = std::move(allDigits);
  // Zero has empty digits and exponent 0, whatever its text said.
  number.exponent = number.digits.empty() ? 0 : exponent;
  *out = std::move(number);
  return true;
}

// Rounds digits × 10^(exponent + scale) half to even. Example: 12.345 (digits "12345", exponent
// −3) at scale 2 keeps 1234 and drops a '5' with nothing after it; 1234 is even, so it stays,
// while 12.355 keeps 1235, which is odd, and gives 1236.
std::optional<Int128> ScaledInteger(const DecimalText& number, int scale) {
  if (number.digits.empty()) return Int128{0};
  constexpr long kMaxDigits = 30;
  const long count = static_cast<long>(number.digits.size());
  const long shift = number.exponent + scale;
  const long integerDigits = count + shift;  // digits before the point
  // More than 30 integer digits is refused before any multiplication.
  if (integerDigits > kMaxDigits) return std::nullopt;

  Int128 value = 0;
  for (long i = 0; i < integerDigits; ++i)
    value = value * 10 + (i < count ? number.digits[static_cast<std::size_t>(i)] - '0' : 0);

  // Round half to even on the dropped digits.
  if (integerDigits < count) {
    // When integerDigits is 0, rounding uses the first digit (0.6 at scale 0 gives 1); below 0,
    // every digit lies past the rounding position, so the rounding digit counts as 0 and the value
    // stays 0.
    const long firstDropped = integerDigits < 0 ? -1 : integerDigits;
    const int roundingDigit = firstDropped < 0 ? 0 : number.digits[static_cast<std::size_t>(firstDropped)] - '0';
    bool restNonZero = false;
    for (long i = (firstDropped < 0 ? 0 : firstDropped + 1); i < count; ++i)
      if (number.digits[static_cast<std::size_t>(i)] != '0') restNonZero = true;
    // A value entirely below the rounding digit (integerDigits < 0) is < 0.5.
    const bool roundUp = roundingDigit > 5 || (roundingDigit == 5 && (restNonZero || (value & 1) != 0));
    if (roundUp) ++value;
  }
  return number.negative ? -value : value;
}

double ToDouble(const DecimalText& number) {
  if (number.digits.empty()) return number.negative ? -0.0 : 0.0;
  const std::string text = number.digits + "e" + std::to_string(number.exponent);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // On out of range, from_chars leaves value as it was, so the position of the point decides:
  // digits "1" with exponent 400 gives infinity, and with −400 gives 0.
  if (result.ec == std::errc::result_out_of_range) {
    const bool tooLarge = static_cast<long>(number.digits.size()) + number.exponent > 0;
    value = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return number.negative ? -value : value;
}

std::string FormatInteger(Int128 value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  __extension__ using UInt128 = unsigned __int128;
  // The magnitude is negated in unsigned arithmetic, which wraps instead of overflowing.
  UInt128 magnitude = negative ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
  std::string reversed;
  while (magnitude != 0) {
    reversed += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  if (negative) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

// Example: −12345 at scale 3 writes "-12.345"; 1500 writes "1.5" after the fraction "500" loses
// its zeros; 5 writes "0.005" after "5" is padded to three digits.
std::string FormatScaled(std::int64_t value, int scale) {
  Int128 divisor = 1;
  for (int i = 0; i < scale; ++i) divisor *= 10;
  const Int128 wide = value;
  const Int128 magnitude = wide < 0 ? -wide : wide;
  std::string text = wide < 0 ? "-" : "";
  text += FormatInteger(magnitude / divisor);
  Int128 fraction = magnitude % divisor;
  if (fraction == 0) return text;
  std::string fractionText = FormatInteger(fraction);
  fractionText.insert(0, static_cast<std::size_t>(scale) - fractionText.size(), '0');
  while (fractionText.back() == '0') fractionText.pop_back();
  text += '.';
  text += fractionText;
  return text;
}

std::string FormatDouble(double value) { return FormatReal(value); }
// float goes through FormatReal as float, so to_chars gives the shortest digits for float, not for
// the double it widens to.
std::string FormatFloat(float value) { return FormatReal(value); }

}  // namespace ole_internal
