// DAO's conversions: Val, Str, the C<Type> functions, and IsNull. Whole
// types round halves to even and fail with Overflow beyond their range.
// Booleans are 1 and 0, as the engine keeps them (storage/FieldValue.h);
// CStr of a Boolean or a date gives its number, as both are numbers here.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/sql/FunctionSupport.h"

namespace engine::sql::functions {
namespace {

// Whether c is a digit in the radix. Hexadecimal takes either letter case; any other radix takes
// '0' up to one below the radix, so 8 takes 0 to 7.
bool IsDigitOf(char c, int radix) {
  if (radix == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < '0' + radix;
}

// Val: the number at the start of a text, read past spaces, tabs and line
// feeds anywhere in it; 0 when there is none. &H and &O read hexadecimal
// and octal (16 bits signed when they fit, else 32).
void ValFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::string text;
  for (const char c : TextArg(args[0]))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') text += c;
  // With &H or &O and no digit after it, end stays at 2, the parse is skipped and the result is 0.
  // Digits stop at the first character outside the radix, so "&H1FZ" reads only "&H1F".
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h' || text[1] == 'O' || text[1] == 'o')) {
    const int radix = text[1] == 'H' || text[1] == 'h' ? 16 : 8;
    std::size_t end = 2;
    while (end < text.size() && IsDigitOf(text[end], radix)) ++end;
    double value = 0;
    // ParseNumberText gets the prefix with its marker, so it reads the radix and width itself; a
    // refusal there is reported as Overflow.
    if (end > 2 && !ParseNumberText(std::string_view(text).substr(0, end), &value)) {
      Fail(context, Problem::Overflow, "Val", Quoted(text).append(" is beyond 32 bits"));
      return;
    }
    sqlite3_result_double(context, value);
    return;
  }
  // at walks the text once: an optional sign, whole digits, then a point and fraction digits.
  // digits() reports whether it moved past at least one digit.
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  bool any = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    // A point counts when either side had digits, so ".5" and "5." are numbers, while "." and "-"
    // give 0.
    any = digits() || any;
  }
  if (!any) {
    sqlite3_result_double(context, 0);
    return;
  }
  // end moves past the exponent only when digits follow it, so "2e" and "2e+" read as 2, and
  // "2e3x" stops after the 3.
  std::size_t end = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits()) end = at;
  }
  double value;
  if (!ParseNumberText(std::string_view(text).substr(0, end), &value)) {
    Fail(context, Problem::Overflow, "Val", Quoted(text).append(" is too large"));
    return;
  }
  sqlite3_result_double(context, value);
}

// Str: a number as text, with a space where a positive number has no sign.
void StrFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::string text;
  // Integers are written from their own digits, so large values keep digits a double would lose.
  // Other values go through NumberArg, which can fail the call.
  if (sqlite3_value_type(args[0]) == SQLITE_INTEGER) {
    text = std::to_string(sqlite3_value_int64(args[0]));
  } else {
    double value;
    if (!NumberArg(context, args[0], "Str", &value)) return;
    text = NumberText(value);
  }
  // Zero and positive numbers get a leading space: 5 gives " 5", while -5 gives "-5".
  if (text[0] != '-') text.insert(0, 1, ' ');
  ResultText(context, std::move(text));
}

// Null gives Null; any other value comes back as TextArg reads it, with no further change.
void CStrFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  ResultText(context, TextArg(args[0]));
}

// CInt, CLng and CByte share this. kLowest and kHighest go to WholeArg, and a result is set only
// when WholeArg accepts the value. Null is tested here directly because argc is not passed in.
template <std::int64_t kLowest, std::int64_t kHighest>
void WholeConversion(sqlite3_context* context, sqlite3_value** args, const char* name) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;
  std::int64_t value;
  if (WholeArg(context, args[0], name, kLowest, kHighest, &value)) sqlite3_result_int64(context, value);
}

void CIntFunction(sqlite3_context* context, int, sqlite3_value** args) {
  WholeConversion<-32768, 32767>(context, args, "CInt");
}
void CLngFunction(sqlite3_context* context, int, sqlite3_value** args) {
  WholeConversion<std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()>(context, args,
                                                                                                      "CLng");
}
void CByteFunction(sqlite3_context* context, int, sqlite3_value** args) {
  // 0 to 255, so any negative value is refused.
  WholeConversion<0, 255>(context, args, "CByte");
}

void CDblFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double value;
  // The double from NumberArg is handed to ResultReal whole, with no narrowing.
  if (NumberArg(context, args[0], "CDbl", &value)) ResultReal(context, "CDbl", value);
}

void CSngFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double value;
  if (!NumberArg(context, args[0], "CSng", &value)) return;
  // The negated <= refuses NaN as well. A value in range is narrowed to float and widened back, so
  // the result keeps only single precision: 0.1 becomes 0.100000001490116...
  if (!(std::fabs(value) <= FLT_MAX)) {
    Fail(context, Problem::Overflow, "CSng", NumberText(value) + " is beyond a Single's range");
    return;
  }
  sqlite3_result_double(context, static_cast<double>(static_cast<float>(value)));
}

// CCur: four decimal places, halves to even, within Currency's range.
void CCurFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double value;
  if (!NumberArg(context, args[0], "CCur", &value)) return;
  // Rounding comes before the range test, so the bound is checked against the value that is
  // returned. NaN also fails the test.
  const double rounded = RoundDecimal(value, 4, true);
  if (!(std::fabs(rounded) <= 922337203685477.5807)) {
    Fail(context, Problem::Overflow, "CCur", NumberText(value) + " is beyond a Currency's range");
    return;
  }
  sqlite3_result_double(context, rounded);
}

// Compares text with word, ignoring case, after trimming spaces (not tabs) at both ends. Only text
// is folded, so word must be lower case: " TRUE " matches "true".
bool SameWord(std::string_view text, std::string_view word) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// CBool: 1 for a number other than 0 and for "True", 0 for 0 and "False".
void CBoolFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  // Only text is tried as a word. Any other text, such as "5" or "yes", goes on to NumberArg,
  // which decides whether it is a number.
  if (sqlite3_value_type(args[0]) == SQLITE_TEXT) {
    const std::string_view text = TextOf(args[0]);
    if (SameWord(text, "true") || SameWord(text, "false")) {
      sqlite3_result_int(context, SameWord(text, "true") ? 1 : 0);
      return;
    }
  }
  double value;
  if (NumberArg(context, args[0], "CBool", &value)) sqlite3_result_int(context, value != 0 ? 1 : 0);
}

void CDateFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double date;
  // The result is the number DateArg yields, returned as the engine's date.
  if (DateArg(context, args[0], "CDate", &date)) sqlite3_result_double(context, date);
}

// There is no Null check, so every value, Null included, comes back as it is.
void CVarFunction(sqlite3_context* context, int, sqlite3_value** args) { sqlite3_result_value(context, args[0]); }

void IsNullFunction(sqlite3_context* context, int, sqlite3_value** args) {
  // Gives 1 or 0 and never Null, because Null is the thing being tested.
  sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_NULL ? 1 : 0);
}

}  // namespace

// Each conversion takes exactly one argument and is exposed under a Dao-prefixed SQL name.
void RegisterConversions(sqlite3* db) {
  Register(db, "DaoVal", 1, 1, ValFunction);
  Register(db, "DaoStr", 1, 1, StrFunction);
  Register(db, "DaoCStr", 1, 1, CStrFunction);
  Register(db, "DaoCInt", 1, 1, CIntFunction);
  Register(db, "DaoCLng", 1, 1, CLngFunction);
  Register(db, "DaoCByte", 1, 1, CByteFunction);
  Register(db, "DaoCDbl", 1, 1, CDblFunction);
  Register(db, "DaoCSng", 1, 1, CSngFunction);
  Register(db, "DaoCCur", 1, 1, CCurFunction);
  Register(db, "DaoCBool", 1, 1, CBoolFunction);
  Register(db, "DaoCDate", 1, 1, CDateFunction);
  Register(db, "DaoCVar", 1, 1, CVarFunction);
  Register(db, "DaoIsNull", 1, 1, IsNullFunction);
}

}  // namespace engine::sql::functions
