// DAO's aggregates that SQLite lacks: First and Last (the value of the
// first or last row the group gives, Null included), StDev and Var (of a
// sample: Null for fewer than two values), StDevP and VarP (of the whole:
// Null for none). Rows with Null are left out of the last four.
#include <cmath>
#include <cstdint>

#include "engine/sql/FunctionSupport.h"
#include "engine/storage/Sqlite.h"

namespace engine::sql::functions {
namespace {

struct Pick {
  sqlite3_value* value = nullptr;  // owned copy
  bool seen = false;
};

template <bool kLast>
void PickStep(sqlite3_context* context, int, sqlite3_value** args) {
  auto* pick = static_cast<Pick*>(sqlite3_aggregate_context(context, sizeof(Pick)));
  if (pick == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  if (pick->seen && !kLast) return;
  sqlite3_value* copy = sqlite3_value_dup(args[0]);
  if (copy == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_value_free(pick->value);
  pick->value = copy;
  pick->seen = true;
}

void PickFinal(sqlite3_context* context) {
  auto* pick = static_cast<Pick*>(sqlite3_aggregate_context(context, 0));
  if (pick == nullptr) return;  // no rows: Null
  if (pick->value != nullptr) sqlite3_result_value(context, pick->value);
  sqlite3_value_free(pick->value);
  pick->value = nullptr;
}

// Welford's running mean and sum of squared differences.
struct Spread {
  std::int64_t count = 0;
  double mean = 0;
  double squares = 0;
};

template <bool kSample, bool kRoot>
const char* SpreadName() {
  return kRoot ? (kSample ? "StDev" : "StDevP") : (kSample ? "Var" : "VarP");
}

template <bool kSample, bool kRoot>
void SpreadStep(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;
  auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(context, sizeof(Spread)));
  if (spread == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  double x;
  if (!NumberArg(context, args[0], SpreadName<kSample, kRoot>(), &x)) return;
  ++spread->count;
  const double delta = x - spread->mean;
  spread->mean += delta / static_cast<double>(spread->count);
  spread->squares += delta * (x - spread->mean);
}

template <bool kSample, bool kRoot>
void SpreadFinal(sqlite3_context* context) {
  const auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(context, 0));
  const std::int64_t fewest = kSample ? 2 : 1;
  if (spread == nullptr || spread->count < fewest) return;
  const double variance = spread->squares / static_cast<double>(kSample ? spread->count - 1 : spread->count);
  ResultReal(context, SpreadName<kSample, kRoot>(), kRoot ? std::sqrt(variance) : variance);
}

void RegisterAggregate(sqlite3* db, const char* name, Function step, void (*final)(sqlite3_context*)) {
  const int rc = sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, step, final,
                                            nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
}

}  // namespace

void RegisterAggregates(sqlite3* db) {
  RegisterAggregate(db, "DaoFirst", PickStep<false>, PickFinal);
  RegisterAggregate(db, "DaoLast", PickStep<true>, PickFinal);
  RegisterAggregate(db, "DaoStDev", SpreadStep<true, true>, SpreadFinal<true, true>);
  RegisterAggregate(db, "DaoStDevP", SpreadStep<false, true>, SpreadFinal<false, true>);
  RegisterAggregate(db, "DaoVar", SpreadStep<true, false>, SpreadFinal<true, false>);
  RegisterAggregate(db, "DaoVarP", SpreadStep<false, false>, SpreadFinal<false, false>);
}

}  // namespace engine::sql::functions
