// The DAO objects the recordset fuzzer (RecordsetFuzz.cpp) drives: the
// engine (linked in, asked directly), one database per process in a folder
// of its own, table "T" (K long under the primary key, V long), its
// recordsets of each type, SQL, and the checks every call's answer meets.
//
// Each process keeps its files in <scratch>/fuzz-recordset-<pid> (scratch:
// /dev/shm, else the temporary folder), removed at exit and when the model
// and the engine disagree. A process that dies otherwise cannot remove it,
// so every process first removes the folders of processes that are gone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/DaoErrors.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OwnedVariant.h"

namespace fuzz {

// A disagreement: the folder goes (libFuzzer keeps the input), then abort.
[[noreturn]] void Fail(const std::string& what, HRESULT hr = S_OK);
inline void Require(bool condition, const char* what, HRESULT hr = S_OK) {
  if (!condition) Fail(what, hr);
}
inline void Ok(HRESULT hr, const char* what) { Require(SUCCEEDED(hr), what, hr); }
// A failure must be DAO's error.
inline void DaoFailure(HRESULT hr, const char* what) {
  Require(FAILED(hr) && dao::DaoErrorNumber(hr) != 0, what, hr);
}
// A failure with DAO's error number.
inline void Fails(HRESULT hr, unsigned number, const char* what) {
  Require(dao::DaoErrorNumber(hr) == number, what, hr);
}

// The arguments the fuzzer passes: a name, a number, an omitted argument.
inline OwnedVariant Text(const char* text) { return OwnedVariant::Text(text); }
inline OwnedVariant Long(LONG n) { return OwnedVariant::I4(n); }
inline OwnedVariant None() { return OwnedVariant::Omitted(); }

// The database every input runs in, made once per process.
dao::Database* Database();
// T, made empty.
void DefineTable(dao::Database* db);
void DeleteTable(dao::Database* db);
// A recordset on T of type (dbOpenTable: under its primary key).
ComPtr<dao::Recordset> OpenOnT(dao::Database* db, short type);
// Database.Execute with dbFailOnError.
HRESULT Execute(dao::Database* db, const std::string& sql);
// The long value of field (Collect) of the current record.
LONG ReadLong(dao::Recordset* rs, const char* field);

}  // namespace fuzz
