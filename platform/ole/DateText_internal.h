// DATE as invariant text: "YYYY-MM-DD HH:MM:SS", to the second.
//
// Written: the date alone when the time of day is midnight, the time alone
// ("HH:MM:SS") on day 0 (1899-12-30) when there is a time, both otherwise.
// Read: "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (or 'T' between them) and
// "HH:MM[:SS]" (on day 0), with spaces around; years 100 to 9999.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ole/Types.h"

namespace ole_internal {

// The range of DATE that has a calendar form: 0100-01-01 to 9999-12-31 23:59:59.
inline constexpr double kMinDate = -657434.0;
inline constexpr double kMaxDateExclusive = 2958466.0;

bool ParseDateText(std::u16string_view text, DATE* out);
// nullopt when the value lies outside the calendar range (or is not a number).
std::optional<std::string> FormatDateText(DATE value);

}  // namespace ole_internal
