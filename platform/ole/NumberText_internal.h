// Numbers as text, always with the invariant '.' decimal point: reading a
// decimal number exactly, and writing integers, currency and floating-point
// numbers (the shortest text that reads back to the same value).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ole_internal {

__extension__ typedef __int128 Int128;

// A number read from text: (negative ? -1 : 1) * digits * 10^exponent.
struct DecimalText {
  bool negative = false;
  std::string digits;  // significant digits without leading zeros; empty for zero
  long exponent = 0;
};

// Reads "[spaces][+|-]digits[.digits][(e|E)[+|-]digits][spaces]" (digits on
// at least one side of the point). False when the text is not such a number.
bool ParseDecimal(std::u16string_view text, DecimalText* out);
// The value times 10^scale, rounded half to even to an integer; nullopt when
// its magnitude reaches 10^30 (beyond every type this runtime converts to).
std::optional<Int128> ScaledInteger(const DecimalText& number, int scale);
// The nearest double; +-infinity when the magnitude is too large.
double ToDouble(const DecimalText& number);

std::string FormatInteger(Int128 value);
// value / 10^scale, without trailing zeros after the point ("1.5", "3").
std::string FormatScaled(std::int64_t value, int scale);
// The shortest text that reads back as the same value: plain digits for
// magnitudes from 1E-5 to below 1E+15 ("2.5", "3", "0.0001"), otherwise a
// mantissa and exponent ("1E+20", "1.5E-07").
std::string FormatDouble(double value);
std::string FormatFloat(float value);

}  // namespace ole_internal
