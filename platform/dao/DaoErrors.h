// DAO's error numbers and their HRESULTs (facility 10, code = the number).
#pragma once

#include "platform/ole/Types.h"

namespace dao {

// Each value is given explicitly and the list is not in numeric order (3032 comes before 3029), so
// a new number can go anywhere without shifting the others; the enum's underlying type is
// unsigned.
enum ErrorNumber : unsigned {
  errInvalidArgument = 3001,
  errTooManyTransactions = 3003,
  errTableExists = 3010,
  errObjectNotFound = 3011,
  errObjectExists = 3012,
  errNotAnIndex = 3015,
  errFieldNotFound = 3018,
  errNoCurrentIndex = 3019,
  errUpdateWithoutAddNew = 3020,
  errNoCurrentRecord = 3021,
  errDuplicateKey = 3022,
  errAddNewOrEditAlready = 3023,
  errFileNotFound = 3024,
  errReadOnly = 3027,
  errCannotPerform = 3032,
  errAccountInvalid = 3029,
  errNoTransaction = 3034,
  errInvalidPath = 3044,
  errFileInUse = 3045,
  errCannotOpenDatabase = 3049,
  errCannotOpenFile = 3051,
  errKeyNull = 3058,
  errOperationCanceled = 3059,
  errTooFewParameters = 3061,
  errExecuteSelect = 3065,
  // 3075 and 3078 are among the numbers the SQL parser fuzz target accepts as a parser refusal,
  // together with 3251 and 3259 below.
  errQueryExpression = 3075,
  errInputTableNotFound = 3078,
  errOdbcCallFailed = 3146,
  errOdbcConnectionFailed = 3151,
  errInvalidBookmark = 3159,
  errFieldTooSmall = 3163,
  errRecordDeleted = 3167,
  errFieldDefinedTwice = 3191,
  errDatabaseExists = 3204,
  errInvalidOperation = 3219,
  errNotInTransaction = 3246,
  errNotSupported = 3251,
  errInvalidFieldType = 3259,
  errNoFieldDefined = 3264,
  errItemNotFound = 3265,
  errFieldInCollection = 3266,
  errPropertyAfterAppend = 3268,
  errPropertyNotFound = 3270,
  errInvalidPropertyValue = 3271,
  errTooManyIndexFields = 3277,
  errFieldInIndex = 3280,
  errPrimaryKeyExists = 3283,
  errIndexExists = 3284,
  errInvalidIndex = 3285,
  errRequiredNull = 3314,
  errZeroLengthString = 3315,
  errTableValidation = 3316,
  errFieldValidation = 3317,
  errUnrecognizedFormat = 3343,
  errNumericOverflow = 3349,
  errNameInCollection = 3367,
  errBuiltInProperty = 3384,
  errPropertyNull = 3385,
  errObjectInvalid = 3420,
  errConversion = 3421,
};

// Builds the failing HRESULT whose code is the number, in facility 10; DaoErrorNumber takes the
// number back out.
constexpr HRESULT DaoHResult(ErrorNumber number) { return MakeDaoHResult(number); }

// The DAO error number inside an HRESULT of facility 10, or 0 for any other.
constexpr unsigned DaoErrorNumber(HRESULT hr) {
  // A success HRESULT, or one from another facility, gives 0 rather than a DAO number:
  // DaoHResult(errNoCurrentRecord) gives back 3021, and S_OK gives 0.
  return (FAILED(hr) && HRESULT_FACILITY(hr) == 10) ? HRESULT_CODE(hr) : 0u;
}

}  // namespace dao
