// DAO's Format(value[, pattern]) with fixed US English names and
// separators ('.' for decimals, ',' for thousands, m/d/yyyy, AM/PM).
// Patterns: none (the value as text); the named formats (General Number,
// Currency, Fixed, Standard, Percent, Scientific, Yes/No, True/False,
// On/Off, General Date, Long/Medium/Short Date, Long/Medium/Short Time);
// number patterns of up to four sections (positive;negative;zero;Null)
// with 0 # . , % E+ E-; date patterns with c d dd ddd dddd ddddd dddddd w
// ww m mm mmm mmmm q y yy yyyy h hh n nn s ss ttttt AM/PM am/pm A/P a/p
// AMPM (m after h is minutes); text patterns with @ & < >. "quoted" and
// \escaped characters, and every character a pattern does not know, are
// written as they are. A number pattern's halves round away from zero, as
// DAO's Format does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/sql/Calendar.h"
#include "engine/sql/FunctionSupport.h"
#include "engine/sql/Lexer.h"

namespace engine::sql::functions {
namespace {

// Indexed by month - 1, and by WeekdayOf, where 0 is Sunday.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// ASCII-only; bytes outside A to Z pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Compares without regard to case. Callers pass an at that lies within the text.
bool StartsWith(std::string_view text, std::size_t at, std::string_view word) {
  return text.size() - at >= word.size() && SameText(text.substr(at, word.size()), word);
}

// A literal at `at` ("quoted" or \escaped): appends it, moves past it.
bool TakeLiteral(std::string_view pattern, std::size_t* at, std::string* out) {
  const char c = pattern[*at];
  if (c == '"') {
    const std::size_t close = pattern.find('"', *at + 1);
    // An unclosed quote runs to the end of the pattern.
    const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
    if (out != nullptr) out->append(pattern.substr(*at + 1, end - *at - 1));
    *at = end == pattern.size() ? end : end + 1;
    return true;
  }
  if (c == '\\') {
    // A trailing backslash writes nothing and only moves past itself.
    if (out != nullptr && *at + 1 < pattern.size()) *out += pattern[*at + 1];
    *at = std::min(*at + 2, pattern.size());
    return true;
  }
  // Returns false with *at unchanged, leaving the character to the caller. A null out just skips
  // over the literal.
  return false;
}

// Splits on ';' outside literals and always returns at least one section: "" gives one empty
// section, and "a;;b" gives three with an empty middle one.
std::vector<std::string_view> Sections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  std::size_t start = 0, at = 0;
  while (at < pattern.size()) {
    if (TakeLiteral(pattern, &at, nullptr)) continue;
    if (pattern[at] == ';') {
      sections.push_back(pattern.substr(start, at - start));
      start = at + 1;
    }
    ++at;
  }
  sections.push_back(pattern.substr(start));
  return sections;
}

// Whether the pattern outside its literals holds one of `chars`.
bool Holds(std::string_view pattern, std::string_view chars) {
  for (std::size_t at = 0; at < pattern.size();) {
    if (TakeLiteral(pattern, &at, nullptr)) continue;
    // Pattern characters are lower-cased before the search, so chars must be lower case to match
    // both cases.
    if (chars.find(Lower(pattern[at])) != std::string_view::npos) return true;
    ++at;
  }
  return false;
}

// ----- numbers
struct NumberLayout {
  int wholeDigits = 0, zeroWholeDigits = 0;   // placeholders before the point
  int fractionDigits = 0, zeroFraction = 0;   // after it; the last '0' among them
  int percents = 0, scale = 0;                // '%' each times 100, ',' before the point each / 1000
  bool grouped = false, scientific = false;
};

// One pass over a section, outside its literals, fills the counts. FormatSection then reads the
// section a second time to lay out its output.
NumberLayout ReadLayout(std::string_view section) {
  NumberLayout layout;
  bool point = false, exponent = false;
  int pendingCommas = 0;
  for (std::size_t at = 0; at < section.size();) {
    if (TakeLiteral(section, &at, nullptr)) continue;
    const char c = section[at];
    // Everything after E+ or E- belongs to the exponent's own placeholders, so it is skipped here.
    if (exponent) {
      ++at;
      continue;
    }
    if ((c == 'E' || c == 'e') && at + 1 < section.size() && (section[at + 1] == '+' || section[at + 1] == '-')) {
      exponent = layout.scientific = true;
      at += 2;
      continue;
    }
    if (c == '0' || c == '#') {
      if (point) {
        ++layout.fractionDigits;
        if (c == '0') layout.zeroFraction = layout.fractionDigits;
      } else {
        // A comma counts as grouping only between whole placeholders, as in "#,##0".
        if (pendingCommas > 0 && layout.wholeDigits > 0) layout.grouped = true;
        pendingCommas = 0;
        ++layout.wholeDigits;
        // Once a '0' appears, every later whole placeholder is forced too: "#0#" forces at least
        // two digits.
        if (c == '0' || layout.zeroWholeDigits > 0) ++layout.zeroWholeDigits;
      }
    } else if (c == '.' && !point) {
      point = true;
      // Commas just before the point, after some digit, scale instead of grouping: "0,.00" divides
      // by 1000.
      layout.scale += layout.wholeDigits > 0 ? pendingCommas : 0;
      pendingCommas = 0;
    } else if (c == ',' && !point) {
      ++pendingCommas;
    } else if (c == '%') {
      ++layout.percents;
    }
    ++at;
  }
  // Trailing commas with no point also scale: "0,," divides by a million.
  if (!point && layout.wholeDigits > 0) layout.scale += pendingCommas;
  return layout;
}

// Inserts a comma every three digits counted from the right: "1234567" becomes "1,234,567".
std::string Grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// One section for a magnitude; `minus` puts a '-' before it.
std::string FormatSection(double magnitude, std::string_view section, bool minus) {
  // Infinity and NaN bypass the pattern entirely.
  if (!std::isfinite(magnitude)) return NumberText(minus ? -magnitude : magnitude);
  const NumberLayout layout = ReadLayout(section);
  std::string whole, fraction, exponentText;
  // Fraction digits are capped at 30 so the buffers below can hold any result.
  const int decimals = std::min(layout.fractionDigits, 30);
  if (layout.scientific) {
    char buffer[64];
    // Digits come from %e: 12345 with two decimals gives "1.23e+04", that is whole "1", fraction
    // "23", exponent "+04". Percents and scale are not applied on this path.
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals, magnitude);
    const std::string text = buffer;
    const std::size_t e = text.find('e');
    whole = text.substr(0, 1);
    fraction = decimals > 0 ? text.substr(2, e - 2) : "";
    exponentText = text.substr(e + 1);
  } else {
    // Multiplies by 100 for each '%' and divides by 1000 for each scaling comma, then rounds to
    // the decimals shown.
    double value = magnitude * std::pow(100.0, layout.percents) / std::pow(1000.0, layout.scale);
    value = RoundDecimal(value, decimals, false);
    if (!std::isfinite(value)) return NumberText(value);
    // 400 bytes hold %f of the largest double, about 309 whole digits, plus a point and 30
    // decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    const std::string text = buffer;
    const std::size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? "" : text.substr(point + 1);
  }
  // A lone 0 before the point is dropped unless a '0' placeholder forces it: 0.5 under "#.##"
  // shows ".5".
  if (whole == "0" && layout.zeroWholeDigits == 0) whole.clear();
  while (static_cast<int>(whole.size()) < layout.zeroWholeDigits) whole.insert(0, 1, '0');
  // Trailing zeros past the last '0' placeholder are removed: 1.5 under "0.0#" prints "1.50" and
  // keeps "1.5".
  while (static_cast<int>(fraction.size()) > layout.zeroFraction && !fraction.empty() && fraction.back() == '0')
    fraction.pop_back();
  // No sign for what rounds to zero.
  minus = minus && (whole.find_first_not_of('0') != std::string::npos ||
                    fraction.find_first_not_of('0') != std::string::npos);
  // In a grouped layout the whole digits are written in one piece at the first whole placeholder.
  const std::string shown = layout.grouped ? Grouped(whole) : whole;

  std::string out = minus ? "-" : "";
  int wholeSeen = 0, fractionSeen = 0;
  bool point = false, wholeWritten = false;
  for (std::size_t at = 0; at < section.size();) {
    if (TakeLiteral(section, &at, &out)) continue;
    const char c = section[at];
    if ((c == 'E' || c == 'e') && at + 1 < section.size() && (section[at + 1] == '+' || section[at + 1] == '-') &&
        layout.scientific) {
      // E+ shows the exponent's sign always, E- only when it is negative.
      const bool plus = section[at + 1] == '+';
      // The sign is dropped and leading zeros stripped, then the digits are padded to the count of
      // '0' after the E. "+04" under E+00 stays "04", and under E+0 becomes "4".
      std::string digits = exponentText.substr(1);
      while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
      std::size_t width = 0;
      at += 2;
      while (at < section.size() && (section[at] == '0' || section[at] == '#')) {
        if (section[at] == '0') ++width;
        ++at;
      }
      while (digits.size() < width) digits.insert(0, 1, '0');
      // The E keeps the letter case it has in the pattern.
      out += c;
      if (exponentText[0] == '-') out += '-';
      else if (plus) out += '+';
      out += digits;
      continue;
    }
    if ((c == '0' || c == '#') && !point) {
      // fromRight numbers the whole placeholders from the right, 0 being the last. The leftmost
      // one that reaches a digit also writes every extra digit to its left, so 12345 under "#0"
      // writes "1234" and then "5".
      const int fromRight = layout.wholeDigits - 1 - wholeSeen++;
      if (layout.grouped) {
        if (!wholeWritten) out += shown;
        wholeWritten = true;
      } else {
        const auto index = static_cast<std::int64_t>(shown.size()) - 1 - fromRight;
        if (!wholeWritten && index >= 0) out.append(shown, 0, static_cast<std::size_t>(index) + 1);
        else if (index >= 0) out += shown[static_cast<std::size_t>(index)];
        wholeWritten = wholeWritten || index >= 0;
      }
    } else if (c == '0' || c == '#') {
      // Fraction placeholders beyond the kept digits write nothing.
      if (fractionSeen < static_cast<int>(fraction.size())) out += fraction[static_cast<std::size_t>(fractionSeen)];
      ++fractionSeen;
    } else if (c == '.' && !point) {
      point = true;
      // With no whole placeholders, the whole digits go just before the point.
      if (layout.wholeDigits == 0) out += shown;
      out += '.';
    } else if (c != ',') {
      out += c;
    }
    ++at;
  }
  return out;
}

// A negative value with a non-empty second section is shown by that section alone, with no '-', so
// Currency turns -1234.5 into "($1,234.50)". Zero uses a non-empty third section; every other
// value uses the first.
std::string FormatNumber(double value, std::string_view pattern) {
  const std::vector<std::string_view> sections = Sections(pattern);
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) return FormatSection(-value, sections[1], false);
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) return FormatSection(0, sections[2], false);
  return FormatSection(std::fabs(value), sections[0], value < 0);
}

// ----- dates
std::string Two(std::int64_t n) {
  // At least two digits: 5 gives "05", and 123 stays "123".
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}

// Declared ahead because GeneralDate and FormatDate call each other.
std::string FormatDate(const Moment& moment, std::string_view pattern);

// Day 0 shows only the time, and a time of 0 shows only the date, so day 0 at midnight is
// "12:00:00 AM".
std::string GeneralDate(const Moment& moment) {
  std::string out;
  if (moment.day != 0) out = FormatDate(moment, "m/d/yyyy");
  if (moment.seconds != 0 || moment.day == 0) {
    if (!out.empty()) out += ' ';
    out += FormatDate(moment, "h:nn:ss AM/PM");
  }
  return out;
}

std::string FormatDate(const Moment& moment, std::string_view pattern) {
  const CivilDate civil = CivilOf(moment.day);
  const std::int64_t hour = moment.seconds / 3600, minute = moment.seconds / 60 % 60, second = moment.seconds % 60;
  bool twelve = false;
  // Any of AM/PM, A/P or AMPM switches every hour to the 1 to 12 range: 0 shows as 12 and 13 as 1.
  for (std::size_t at = 0; at < pattern.size(); ++at)
    if (StartsWith(pattern, at, "AM/PM") || StartsWith(pattern, at, "A/P") || StartsWith(pattern, at, "AMPM"))
      twelve = true;
  const std::int64_t shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  std::string out;
  bool afterHour = false;
  for (std::size_t at = 0; at < pattern.size();) {
    if (TakeLiteral(pattern, &at, &out)) continue;
    const char c = Lower(pattern[at]);
    // run counts the same letter repeated, in either case. Each case caps it and the rest is read
    // again, so seven d's mean dddddd followed by d.
    std::size_t run = 1;
    while (at + run < pattern.size() && Lower(pattern[at + run]) == c) ++run;
    bool hourToken = false;
    if (StartsWith(pattern, at, "AM/PM") || StartsWith(pattern, at, "A/P")) {
      const bool full = StartsWith(pattern, at, "AM/PM");
      std::string mark = hour < 12 ? (full ? "AM" : "A") : (full ? "PM" : "P");
      // A lower-case first letter gives lower-case marks, so "am/pm" writes "pm".
      if (pattern[at] == 'a' || pattern[at] == 'p')
        for (char& m : mark) m = Lower(m);
      out += mark;
      at += full ? 5 : 3;
      continue;
    }
    if (StartsWith(pattern, at, "AMPM")) {
      // AMPM is always written in upper case.
      out += hour < 12 ? "AM" : "PM";
      at += 4;
      continue;
    }
    switch (c) {
      // c means General Date and always consumes one letter.
      case 'c': out += GeneralDate(moment); run = 1; break;
      case 'd':
        run = std::min<std::size_t>(run, 6);
        if (run == 6) out += FormatDate(moment, "dddd, mmmm d, yyyy");
        else if (run == 5) out += FormatDate(moment, "m/d/yyyy");
        else if (run == 4) out += kDays[WeekdayOf(moment.day)];
        else if (run == 3) out += std::string(kDays[WeekdayOf(moment.day)], 3);
        else if (run == 2) out += Two(civil.day);
        else out += std::to_string(civil.day);
        break;
      case 'w':
        run = std::min<std::size_t>(run, 2);
        if (run == 2) {
          const std::int64_t january1 = DaysFromEpoch(civil.year, 1, 1);
          // Numbers weeks from Sunday, with 1 January's week as week 1. If 1 January is a
          // Saturday, 2 January gives (1 + 6) / 7 + 1 = 2.
          out += std::to_string((moment.day - january1 + WeekdayOf(january1)) / 7 + 1);
        } else {
          // 1 for Sunday through 7 for Saturday.
          out += std::to_string(WeekdayOf(moment.day) + 1);
        }
        break;
      case 'm':
        run = std::min<std::size_t>(run, 4);
        // m or mm right after an hour token means minutes; mmm and mmmm stay month names.
        if (afterHour && run <= 2) out += run == 2 ? Two(minute) : std::to_string(minute);
        else if (run == 4) out += kMonths[civil.month - 1];
        else if (run == 3) out += std::string(kMonths[civil.month - 1], 3);
        else if (run == 2) out += Two(civil.month);
        else out += std::to_string(civil.month);
        break;
      case 'q': run = 1; out += std::to_string((civil.month - 1) / 3 + 1); break;
      case 'y':
        // yyy reads as yy followed by y, since only runs of 1, 2 and 4 have a meaning.
        run = run >= 4 ? 4 : run >= 2 ? 2 : 1;
        if (run == 4) out += std::to_string(civil.year);
        else if (run == 2) out += Two(civil.year % 100);
        else out += std::to_string(moment.day - DaysFromEpoch(civil.year, 1, 1) + 1);
        break;
      case 'h':
        run = std::min<std::size_t>(run, 2);
        out += run == 2 ? Two(shownHour) : std::to_string(shownHour);
        hourToken = true;
        break;
      case 'n':
        run = std::min<std::size_t>(run, 2);
        out += run == 2 ? Two(minute) : std::to_string(minute);
        break;
      case 's':
        run = std::min<std::size_t>(run, 2);
        out += run == 2 ? Two(second) : std::to_string(second);
        break;
      case 't':
        // Five or more t's make a long time and consume five letters; shorter runs are copied as
        // they are.
        if (run >= 5) {
          out += FormatDate(moment, "h:nn:ss AM/PM");
          run = 5;
        } else {
          out.append(pattern.substr(at, run));
        }
        break;
      default: out.append(pattern.substr(at, run)); break;
    }
    // The hour flag survives only separators (space : / . -) and literals, so "h:m" gives minutes
    // but "h d m" gives a month.
    if (c == 'h') afterHour = hourToken;
    else if (c != ' ' && c != ':' && c != '/' && c != '.' && c != '-') afterHour = false;
    at += run;
  }
  return out;
}

// ----- text: @ a character or a space, & a character or nothing, filled
// from the right; < lower case, > upper case.
std::string FormatText(std::string text, std::string_view pattern) {
  // Placeholders are counted first, outside literals, because the fill runs from the right.
  std::size_t placeholders = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    if (TakeLiteral(pattern, &at, nullptr)) continue;
    if (pattern[at] == '@' || pattern[at] == '&') ++placeholders;
    ++at;
  }
  // < wins when both < and > appear, and the change is ASCII-only.
  if (Holds(pattern, "<"))
    for (char& c : text) c = Lower(c);
  else if (Holds(pattern, ">"))
    for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  // Without placeholders the text comes back whole, only with its case changed.
  if (placeholders == 0) return text;
  std::vector<std::string> chars;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    // Each entry is one NextChar step, so each placeholder takes one such step.
    NextChar(text, &at);
    chars.emplace_back(text.substr(from, at - from));
  }
  std::string out;
  std::size_t seen = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    if (TakeLiteral(pattern, &at, &out)) continue;
    const char c = pattern[at++];
    // < and > only set the case and write nothing.
    if (c == '<' || c == '>') continue;
    if (c != '@' && c != '&') {
      out += c;
      continue;
    }
    // index picks this placeholder's character, counting from the right, and the first placeholder
    // also writes every surplus character before it. "ab" under "@@@@" gives two spaces then "ab",
    // under "&&&&" just "ab", and "abcd" under "@@" gives "abc" then "d".
    const std::int64_t index = static_cast<std::int64_t>(chars.size()) - static_cast<std::int64_t>(placeholders - seen);
    if (seen++ == 0)
      for (std::int64_t i = 0; i < index; ++i) out += chars[static_cast<std::size_t>(i)];
    if (index >= 0) out += chars[static_cast<std::size_t>(index)];
    else if (c == '@') out += ' ';
  }
  return out;
}

// A section of nothing but literals (the Null section).
std::string LiteralText(std::string_view section) {
  std::string out;
  for (std::size_t at = 0; at < section.size();)
    if (!TakeLiteral(section, &at, &out)) out += section[at++];
  return out;
}

// ----- the value
bool NumberOf(sqlite3_value* value, double* out) {
  // Integers and reals count as numbers; text only when ParseNumberText accepts it; blobs never.
  if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT) {
    *out = sqlite3_value_double(value);
    return true;
  }
  return sqlite3_value_type(value) == SQLITE_TEXT && ParseNumberText(TextOf(value), out);
}

bool DateValueOf(sqlite3_value* value, double* out) {
  // Numbers are tried first; only text that is not a number is tried as a date literal.
  return NumberOf(value, out) || (sqlite3_value_type(value) == SQLITE_TEXT && ParseDateLiteral(TextOf(value), out));
}

struct Named {
  std::string_view name;
  // General shows NumberText, GeneralDate shows date and time depending on what the moment holds,
  // and Words splits its pattern at '/'.
  enum class Kind : std::uint8_t { Number, Date, Words, General, GeneralDate } kind;
  std::string_view pattern;  // Words: "nonzero/zero"
};

// Matched against the whole pattern, ignoring case. A value that does not fit the kind breaks out
// to the custom pattern path below, with the name itself as the pattern.
constexpr Named kNamed[] = {
    {"General Number", Named::Kind::General, ""},
    {"Currency", Named::Kind::Number, "$#,##0.00;($#,##0.00)"},
    {"Fixed", Named::Kind::Number, "0.00"},
    {"Standard", Named::Kind::Number, "#,##0.00"},
    {"Percent", Named::Kind::Number, "0.00%"},
    {"Scientific", Named::Kind::Number, "0.00E+00"},
    {"Yes/No", Named::Kind::Words, "Yes/No"},
    {"True/False", Named::Kind::Words, "True/False"},
    {"On/Off", Named::Kind::Words, "On/Off"},
    {"General Date", Named::Kind::GeneralDate, ""},
    {"Long Date", Named::Kind::Date, "dddd, mmmm d, yyyy"},
    {"Medium Date", Named::Kind::Date, "dd-mmm-yy"},
    {"Short Date", Named::Kind::Date, "m/d/yyyy"},
    {"Long Time", Named::Kind::Date, "h:nn:ss AM/PM"},
    {"Medium Time", Named::Kind::Date, "hh:nn AM/PM"},
    {"Short Time", Named::Kind::Date, "hh:nn"},
};

void FormatFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  // The pattern is empty when the second argument is absent.
  const std::string pattern = argc > 1 ? TextArg(args[1]) : std::string();
  sqlite3_value* value = args[0];
  // Null gives Null unless the pattern has a fourth section; with none, no result is set and
  // SQLite returns Null.
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    // A number pattern's fourth section is for Null.
    const std::vector<std::string_view> sections = Sections(pattern);
    if (sections.size() >= 4) ResultText(context, LiteralText(sections[3]));
    return;
  }
  // With no pattern, the value is returned as TextArg reads it.
  if (pattern.empty()) {
    ResultText(context, TextArg(value));
    return;
  }
  double number;
  for (const Named& named : kNamed) {
    if (!SameText(named.name, pattern)) continue;
    if (named.kind == Named::Kind::Number || named.kind == Named::Kind::Words || named.kind == Named::Kind::General) {
      if (!NumberOf(value, &number)) break;
      if (named.kind == Named::Kind::General) ResultText(context, NumberText(number));
      else if (named.kind == Named::Kind::Number) ResultText(context, FormatNumber(number, named.pattern));
      else {
        const std::size_t slash = named.pattern.find('/');
        // Yes/No with 5 gives "Yes", and with 0 gives "No".
        ResultText(context, std::string(number != 0 ? named.pattern.substr(0, slash) : named.pattern.substr(slash + 1)));
      }
      return;
    }
    if (!DateValueOf(value, &number)) break;
    Moment moment;
    if (!MomentOf(number, &moment)) {
      Fail(context, Problem::InvalidCall, "Format", NumberText(number) + " is no date from the year 100 to 9999");
      return;
    }
    ResultText(context, named.kind == Named::Kind::GeneralDate ? GeneralDate(moment) : FormatDate(moment, named.pattern));
    return;
  }
  // Only the first section decides the kind. A '0' or '#' makes it a number pattern; otherwise a
  // date letter, in either case, with a value that reads as a date makes it a date pattern;
  // otherwise it is text.
  const std::string_view first = Sections(pattern)[0];
  if (Holds(first, "0#")) {
    // The whole pattern goes on so its other sections stay available. A value that is not a number
    // comes back as text instead of failing.
    if (NumberOf(value, &number)) ResultText(context, FormatNumber(number, pattern));
    else ResultText(context, TextArg(value));
    return;
  }
  if (Holds(first, "cdwmqyhnst") && DateValueOf(value, &number)) {
    Moment moment;
    if (!MomentOf(number, &moment)) {
      Fail(context, Problem::InvalidCall, "Format", NumberText(number) + " is no date from the year 100 to 9999");
      return;
    }
    ResultText(context, FormatDate(moment, first));
    return;
  }
  // Text patterns use only the first section.
  ResultText(context, FormatText(TextArg(value), first));
}

}  // namespace

// Takes one or two arguments: the value and an optional pattern.
void RegisterFormat(sqlite3* db) { Register(db, "DaoFormat", 1, 2, FormatFunction); }

}  // namespace engine::sql::functions
