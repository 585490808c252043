// Writing a number as text, as the form platform's Str does.
#pragma once

#include <cstddef>
#include <string>

namespace rapalo {

// The text form of value: a leading blank when it is not negative and a
// minus sign otherwise; '.' as the decimal separator; at most 15 significant
// digits with no trailing zeros; no decimal point for whole numbers and no
// zero before the point when the magnitude is below 1 (" .25", "-.25").
// Values that would need more than 15 places before the point, or more than
// 15 after it, are written in exponent form with a mantissa of up to 15
// digits and at least two exponent digits (" 1E+15", " 1.1E-15").
std::string Str(double value);
// The most units Str writes ("-1.79769313486232E+308" has 22).
inline constexpr std::size_t kStrMaxLength = 22;
// Str(value) written at out, which has room for kStrMaxLength units; its
// length. A row's text is so made without a string of its own.
std::size_t WriteStr(double value, char16_t* out);

}  // namespace rapalo
