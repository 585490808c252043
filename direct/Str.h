// Writing a number as text, as the form platform's Str does.
#pragma once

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
// Str(value) added to the end of text, without a string of its own.
void AppendStr(std::string& text, double value);

}  // namespace rapalo
