// A recording fake of DAO's engine: it serves the members that a speed test
// calls, writes each call as one transcript line with its arguments' VARIANT
// types, keeps the rows written, walks them like a table-type recordset, and
// fails like DAO (an HRESULT of facility 10 and an entry in Errors).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/ole/ComPtr.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo::testing {

// What the fake engine's objects share: one per test.
struct FakeDaoWorld {
  std::vector<std::string> transcript;
  bool keepTranscript = true;     // off for runs of many rows
  std::set<std::string> files;    // database files that exist
  std::vector<std::string> rows;  // the TextField of each row of Table1, in order

  // The call whose transcript line begins with failCall fails with DAO error
  // failNumber (failDescription in Errors).
  std::string failCall;
  unsigned failNumber = 0;
  std::string failDescription;

  // The last failure, as DBEngine.Errors reports it (number 0: none yet).
  unsigned errorNumber = 0;
  std::string errorDescription;

  // Records a call; answers S_OK, or the failure that the call meets.
  HRESULT Call(std::string line);
  HRESULT Fail(unsigned number, std::string description);
};

// A fresh engine over world; the caller holds its one reference.
ComPtr<dao::DBEngine> MakeFakeEngine(FakeDaoWorld& world);

// "VT_I2 32", "VT_BSTR \"Table1\"", "VT_ERROR DISP_E_PARAMNOTFOUND", ...
std::string DescribeVariant(const VARIANT& v);

}  // namespace rapalo::testing
