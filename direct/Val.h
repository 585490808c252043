// Reading the leading number of a text, as the form platform's Val does.
#pragma once

#include <string_view>

namespace rapalo {

// The number at the start of text, as a double. Blanks, tabs and line feeds
// are skipped wherever they stand ("1 000" reads 1000); then come an optional
// sign, digits with at most one '.', and an optional exponent (E or D, with
// an optional sign). "&H" and "&O" introduce hexadecimal and octal integers
// (up to four hex digits or six octal digits read as a signed 16-bit value,
// longer ones as a signed 32-bit value). Reading stops at the first other
// character; a text that does not begin with a number reads as 0. An
// exponent beyond the double's range reads as an infinity of the number's
// sign, or as 0 when it is too small.
double Val(std::string_view text);

}  // namespace rapalo
