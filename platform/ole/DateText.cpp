// DATE <-> invariant calendar text. A DATE counts days from 1899-12-30; the
// fraction's magnitude is the time of day, also for dates before then
// (-1.25 is 1899-12-29 06:00).
#include <cmath>
#include <cstdio>

#include "platform/ole/DateText_internal.h"

namespace ole_internal {

namespace {

constexpr long kSecondsPerDay = 86400;
constexpr long kUnixEpochSerial = 25569;  // 1970-01-01 as a DATE

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long year, long month, long day) {
  // Years count from March, so January and February belong to the year before, matching the
  // March-based index in dayOfYear. Example: 1970-01-01 gives year 1969, yearOfEra 369, dayOfYear
  // 306, dayOfEra 135080, and 4 × 146097 + 135080 − 719468 = 0.
  year -= month <= 2;
  // Integer division truncates toward zero, so negative years subtract 399 first to round the era
  // down.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Inverse of DaysFromCivil: days 0 traces to dayOfEra 135080, yearOfEra 369, dayOfYear 306 and
// monthIndex 10, so month 1, day 1, year 369 + 1600 + 1 = 1970.
void CivilFromDays(long days, long* year, long* month, long* day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long monthIndex = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  *year = yearOfEra + era * 400 + (*month <= 2);
}

bool IsLeap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long DaysInMonth(long year, long month) {
  static constexpr long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12; ReadDate checks that before calling.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// A cursor over the text that reads fixed fields.
class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  char16_t Peek() const { return AtEnd() ? u'\0' : text_[pos_]; }
  void SkipSpaces() {
    while (!AtEnd() && (text_[pos_] == u' ' || text_[pos_] == u'\t')) ++pos_;
  }
  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // Reads 1 to maxDigits decimal digits.
  bool Number(std::size_t maxDigits, long* value) {
    long result = 0;
    std::size_t count = 0;
    while (count < maxDigits && Peek() >= u'0' && Peek() <= u'9') {
      result = result * 10 + (text_[pos_++] - u'0');
      ++count;
    }
    *value = result;
    // A further digit after maxDigits fails the field instead of being left for the next one, so
    // "20245" is not read as a year.
    return count > 0 && !(Peek() >= u'0' && Peek() <= u'9');
  }
  // Looks ahead: do digits run up to a ':' here?
  bool TimeFollows() const {
    std::size_t p = pos_;
    while (p < text_.size() && text_[p] >= u'0' && text_[p] <= u'9') ++p;
    // Tells a bare time from a date: "10:30" gives true, while "2024-03-05" stops at '-' and gives
    // false.
    return p > pos_ && p < text_.size() && text_[p] == u':';
  }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

bool ReadTime(Reader& reader, long* seconds) {
  long hour = 0, minute = 0, second = 0;
  if (!reader.Number(2, &hour) || !reader.Take(u':') || !reader.Number(2, &minute)) return false;
  // The seconds are optional, but a second ':' must be followed by digits.
  if (reader.Take(u':') && !reader.Number(2, &second)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  *seconds = hour * 3600 + minute * 60 + second;
  return true;
}

bool ReadDate(Reader& reader, long* serial) {
  long year = 0, month = 0, day = 0;
  if (!reader.Number(4, &year) || !reader.Take(u'-') || !reader.Number(2, &month) || !reader.Take(u'-') ||
      !reader.Number(2, &day))
    return false;
  // The month is range-checked before DaysInMonth in this chain, as that indexes its table by
  // month. Years below 100 are refused; four digits at most cap them at 9999.
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  *serial = DaysFromCivil(year, month, day) + kUnixEpochSerial;
  return true;
}

}  // namespace

bool ParseDateText(std::u16string_view text, DATE* out) {
  Reader reader(text);
  reader.SkipSpaces();
  long serial = 0, seconds = 0;
  // Text that starts with digits and then ':' is a time alone on day 0; otherwise a date comes
  // first.
  if (reader.TimeFollows()) {
    if (!ReadTime(reader, &seconds)) return false;
  } else {
    if (!ReadDate(reader, &serial)) return false;
    if (reader.Take(u'T')) {
      if (!ReadTime(reader, &seconds)) return false;
    } else {
      reader.SkipSpaces();
      // After the date a time is optional and may follow spaces; trailing spaces alone end the
      // text.
      if (!reader.AtEnd() && !ReadTime(reader, &seconds)) return false;
    }
  }
  reader.SkipSpaces();
  if (!reader.AtEnd()) return false;
  const double time = static_cast<double>(seconds) / kSecondsPerDay;
  *out = serial >= 0 ? static_cast<double>(serial) + time : static_cast<double>(serial) - time;
  return true;
}

std::optional<std::string> FormatDateText(DATE value) {
  // Written as a negated range test so that NaN fails it too.
  if (!(value >= kMinDate && value < kMaxDateExclusive)) return std::nullopt;
  const double wholeDays = std::trunc(value);
  long serial = static_cast<long>(wholeDays);
  // fabs takes the fraction's magnitude: −1.25 gives wholeDays −1 and 21600 seconds.
  long seconds = std::lround(std::fabs(value - wholeDays) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // rounds up to the next midnight
    seconds -= kSecondsPerDay;
    ++serial;
  }
  // The carry can push the last day's end past the range.
  if (static_cast<double>(serial) >= kMaxDateExclusive) return std::nullopt;

  long year = 0, month = 0, day = 0;
  CivilFromDays(serial - kUnixEpochSerial, &year, &month, &day);
  char date[64], time[64];
  std::snprintf(date, sizeof date, "%04ld-%02ld-%02ld", year, month, day);
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  // Midnight writes the date alone, even on day 0, so 0.0 writes "1899-12-30".
  if (seconds == 0) return std::string(date);
  if (serial == 0) return std::string(time);
  return std::string(date) + " " + time;
}

}  // namespace ole_internal
