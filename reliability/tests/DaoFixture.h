// A database in a fresh folder, opened through DAO's engine, holding Table1
// with the rows 1..3 that the programs would write and an empty "Target"
// table with one field of each common type. At the end of every test the
// fixture proves that Table1 still holds exactly its three rows, and that no
// engine object, BSTR or SAFEARRAY made during the test is still alive.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/ComPtr.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/LiveCounts.h"
#include "reliability/support/TempFolder.h"

namespace reliability {

// Whether a DAO call answered as a hostile input allows: never a crash,
// and a failure only as DAO's error (facility 10), or E_POINTER for a null
// out-pointer.
enum class Allowed { DaoError, DaoErrorOrSuccess, NullPointer };
::testing::AssertionResult Answered(HRESULT hr, Allowed allowed);

// Counts hostile calls made, for the figures printed at the end.
void CountBadInput();
long BadInputsTried();

class DaoFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const DaoSession& Session() const { return *session_; }
  dao::Database& Db() const { return *database_.get(); }
  // Table-type recordsets over the two tables.
  ComPtr<dao::Recordset> OpenTable1() const;
  ComPtr<dao::Recordset> OpenTarget() const;
  // Rows of Target, read through a fresh recordset.
  long TargetRows() const;
  std::string DatabasePath() const { return folder_.File("Hostile.mdb"); }

  TempFolder folder_{"hostile"};

 private:
  LiveCounts before_;
  std::optional<DaoSession> session_;
  ComPtr<dao::Database> database_;
};

}  // namespace reliability
