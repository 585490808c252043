/*
 * Checks ComCheck. Results with the sign bit clear pass, and negative ones raise EComException
 * with the HRESULT's facility and code and a message that right-aligns both in eight columns. The
 * exception types derive from Exception and std::exception.
 */
#include "com/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ComCheck, PassesEveryNonNegativeResult) {
  // 0x7FFFFFFF is the largest positive HRESULT, so only the sign bit decides.
  for (HRESULT Result : {S_OK, S_FALSE, HRESULT{0x7FFFFFFF}}) EXPECT_NO_THROW(ComCheck(Result)) << Result;
}

TEST(ComCheck, RaisesFacilityAndCodeOfANegativeResult) {
  struct Case {
    uint32_t Result;
    int32_t Facility;
    int32_t Code;
    const char* Message;
  };
  // Worked case: 0xFFFFFFFF gives facility 0x1FFF = 8191, which is thirteen bits, and code 0xFFFF
  // = 65535.
  const Case Cases[] = {
      {0x800A0C84, 10, 3204, "COM Exception - Facility [      10] - Code [    3204]"},
      {0x80040154, 4, 340, "COM Exception - Facility [       4] - Code [     340]"},
      {0x80020004, 2, 4, "COM Exception - Facility [       2] - Code [       4]"},
      {0x80004002, 0, 16386, "COM Exception - Facility [       0] - Code [   16386]"},
      {0xFFFFFFFF, 0x1FFF, 0xFFFF, "COM Exception - Facility [    8191] - Code [   65535]"},
  };
  for (const Case& C : Cases) {
    try {
      ComCheck(MakeHResult(C.Result));
      ADD_FAILURE() << "no exception for " << std::hex << C.Result;
    } catch (const EComException& E) {
      EXPECT_EQ(E.Facility, C.Facility) << std::hex << C.Result;
      EXPECT_EQ(E.Code, C.Code) << std::hex << C.Result;
      EXPECT_EQ(E.Message(), C.Message);
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

TEST(Exceptions, DeriveFromTheCommonBaseWithTheirMessage) {
  try {
    // Thrown as EInvalidInterface and caught through the common base, with its text intact.
    throw EInvalidInterface("Invalid Dao Recordset Interface.");
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "Invalid Dao Recordset Interface.");
  }
  EXPECT_THROW(ComCheck(E_FAIL), Exception);
  EXPECT_THROW(ComCheck(E_FAIL), std::exception);
}

}  // namespace
