// DAO's functions of numbers: Int (down), Fix (toward zero), Sgn, Round
// (halves to even, in decimal), Sqr. A whole number stays an integer; any
// other number gives a real.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/sql/FunctionSupport.h"

namespace engine::sql::functions {
namespace {

// Shared by Int and Fix, with kRound choosing the direction: floor for Int and trunc for Fix, so
// Int(-2.5) is -3 and Fix(-2.5) is -2.
template <double (*kRound)(double)>
void WholePartFunction(sqlite3_context* context, int argc, sqlite3_value** args, const char* name) {
  // A Null argument returns without setting a result, which SQLite reports as Null.
  if (AnyNull(argc, args)) return;
  // An integer argument is already whole, so it comes back as the same 64-bit integer and never
  // becomes a real.
  if (sqlite3_value_type(args[0]) == SQLITE_INTEGER) {
    sqlite3_result_int64(context, sqlite3_value_int64(args[0]));
    return;
  }
  double value;
  if (NumberArg(context, args[0], name, &value)) ResultReal(context, name, kRound(value));
}

double Floor(double x) { return std::floor(x); }
double Truncate(double x) { return std::trunc(x); }

void IntFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  WholePartFunction<Floor>(context, argc, args, "Int");
}
void FixFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  WholePartFunction<Truncate>(context, argc, args, "Fix");
}

void SgnFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double value;
  // Any non-Null number maps to the integer 1, -1 or 0.
  if (NumberArg(context, args[0], "Sgn", &value)) sqlite3_result_int(context, value > 0 ? 1 : value < 0 ? -1 : 0);
}

void RoundFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t digits = 0;
  // The places argument is optional; when present it must fit a 32-bit integer and be zero or
  // more.
  if (argc > 1) {
    if (!WholeArg(context, args[1], "Round", std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max(), &digits))
      return;
    if (digits < 0) {
      Fail(context, Problem::InvalidCall, "Round", "the number of decimal places must be 0 or more");
      return;
    }
  }
  // An integer comes back unchanged whatever the places, so Round(7, 2) is 7.
  if (sqlite3_value_type(args[0]) == SQLITE_INTEGER) {
    sqlite3_result_int64(context, sqlite3_value_int64(args[0]));
    return;
  }
  double value;
  if (!NumberArg(context, args[0], "Round", &value)) return;
  // Beyond 400 places every double keeps all its digits.
  ResultReal(context, "Round", RoundDecimal(value, static_cast<int>(std::min<std::int64_t>(digits, 400)), true));
}

void SqrFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  double value;
  if (!NumberArg(context, args[0], "Sqr", &value)) return;
  // A negative argument is refused instead of yielding NaN.
  if (value < 0) {
    Fail(context, Problem::InvalidCall, "Sqr", "the number is negative");
    return;
  }
  ResultReal(context, "Sqr", std::sqrt(value));
}

}  // namespace

// Each function is registered under its DAO name with a Dao prefix; the two numbers give the
// argument counts, and only Round accepts two.
void RegisterNumberFunctions(sqlite3* db) {
  Register(db, "DaoInt", 1, 1, IntFunction);
  Register(db, "DaoFix", 1, 1, FixFunction);
  Register(db, "DaoSgn", 1, 1, SgnFunction);
  Register(db, "DaoRound", 1, 2, RoundFunction);
  Register(db, "DaoSqr", 1, 1, SqrFunction);
}

}  // namespace engine::sql::functions
