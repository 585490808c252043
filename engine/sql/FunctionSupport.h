// What the functions registered by SetUpConnection share: reading their
// arguments as DAO converts them, UTF-8 characters, DAO's numbers as text,
// and errors that name the function. Only the sql room's function files
// include this.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::sql::functions {

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers a function for each count of arguments from fewest to most.
// Deterministic unless it reads the clock.
void Register(sqlite3* db, const char* name, int fewest, int most, Function function, bool deterministic = true);

// Each room of functions registers its own.
void RegisterTextFunctions(sqlite3* db);
void RegisterNumberFunctions(sqlite3* db);
void RegisterConversions(sqlite3* db);
void RegisterDateFunctions(sqlite3* db);
void RegisterFormat(sqlite3* db);
void RegisterAggregates(sqlite3* db);

bool AnyNull(int argc, sqlite3_value** args);

// ----- errors, each "<what> in <Function>: <detail>."
enum class Problem : std::uint8_t { InvalidCall, Overflow, TypeMismatch };
void Fail(sqlite3_context* context, Problem problem, std::string_view function, std::string_view detail);
// A text for a message: in quotes, its first 40 bytes.
std::string Quoted(std::string_view text);

// ----- UTF-8: a byte that starts no valid sequence is one character.
char32_t NextChar(std::string_view text, std::size_t* at);
char32_t FoldCase(char32_t c);  // Unicode simple case folding
void AppendUtf8(std::string* out, char32_t c);
// The byte offset after the first `count` characters (the size when there
// are fewer).
std::size_t SkipChars(std::string_view text, std::int64_t count);
std::int64_t CountChars(std::string_view text);

// ----- numbers
// DAO's text of a number (VBA's CStr): up to 15 significant digits, no
// trailing zeros, 1E+15 and 1E-05 beyond.
std::string NumberText(double value);
// A text that is wholly a number, as DAO converts text to a number:
// spaces around, a sign, digits with ',' between them, '.', an exponent
// E or D, or &H / &O.
bool ParseNumberText(std::string_view text, double* value);
// Rounds to `decimals` places in decimal (from the 15 significant digits
// DAO shows), halves to even or away from zero.
double RoundDecimal(double value, int decimals, bool halfEven);

// ----- arguments; each false after it has set the error result
std::string_view TextOf(sqlite3_value* value);  // text as stored
// Any value as text: numbers as NumberText.
std::string TextArg(sqlite3_value* value);
bool NumberArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, double* out);
// A whole number, halves to even; Overflow beyond [lowest, highest].
bool WholeArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, std::int64_t lowest,
              std::int64_t highest, std::int64_t* out);
// A date: a number, or a text as #...# reads it (m/d/yyyy, yyyy-mm-dd,
// with or without a time); InvalidCall beyond DAO's dates.
bool DateArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, double* out);
// Sets a real result, Overflow when it is not finite.
void ResultReal(sqlite3_context* context, std::string_view function, double value);
// Sets a text result, or SQLite's too-big error beyond its longest value.
void ResultText(sqlite3_context* context, std::string&& text);
// Whether a text of `bytes` fits SQLite's longest value; sets the error
// when not.
bool FitsLength(sqlite3_context* context, std::int64_t bytes);

}  // namespace engine::sql::functions
