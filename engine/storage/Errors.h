// Failures inside the engine: a DaoException carrying DAO's error number
// and what the description adds to DAO's text. The COM surface turns it into
// an HRESULT and the Errors collection (engine/com/ComErrors.h).
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dao/DaoErrors.h"

namespace engine {

// DAO numbers that platform/dao does not name.
inline constexpr unsigned kErrDiskFull = 3026;
inline constexpr unsigned kErrParameterType = 3060;
inline constexpr unsigned kErrInvalidName = 3125;
inline constexpr unsigned kErrFieldNotUpdatable = 3164;
inline constexpr unsigned kErrRecordLocked = 3260;
inline constexpr unsigned kErrTableLocked = 3262;
inline constexpr unsigned kErrNoReadPermission = 3112;
inline constexpr unsigned kErrCannotOpenActionQuery = 3064;
inline constexpr unsigned kErrCannotDeleteIndexedField = 3280;
inline constexpr unsigned kErrFieldUnknown = 3070;
inline constexpr unsigned kErrWriteConflict = 3197;
inline constexpr unsigned kErrNotUpdatable = 3326;
inline constexpr unsigned kErrDatabaseInUse = 3356;
inline constexpr unsigned kErrRelatedRecordsExist = 3200;
inline constexpr unsigned kErrRelatedRecordRequired = 3201;
inline constexpr unsigned kErrFieldInRelation = 3303;
inline constexpr unsigned kErrIndexOrTableInRelation = 3281;
inline constexpr unsigned kErrRelationWithoutFields = 3366;
inline constexpr unsigned kErrRelationFieldsMismatch = 3368;
inline constexpr unsigned kErrNoUniqueIndex = 3373;
inline constexpr unsigned kErrDataBreaksRelation = 3379;
inline constexpr unsigned kErrWorkgroupFile = 3028;
inline constexpr unsigned kErrNotAnAccount = 3030;
inline constexpr unsigned kErrInvalidPassword = 3031;
inline constexpr unsigned kErrNoPermission = 3033;
inline constexpr unsigned kErrInvalidPid = 3304;
inline constexpr unsigned kErrAccountExists = 3390;

// A failure that SQL the engine wrote into the file or a connection raises
// (a trigger's RAISE, a function's error) as "<kRaisedMark><number>:<detail>".
inline constexpr std::string_view kRaisedMark = "MSysDaoRule:";

class DaoException : public std::exception {
 public:
  // subject: the name an error is about, where DAO's text names it (3125
  // begins with it; 3012 says "Object '<name>' already exists."); detail:
  // what else the description says (a file, a reason).
  DaoException(unsigned number, std::string detail, std::string subject = {})
      : number_(number), detail_(std::move(detail)), subject_(std::move(subject)) {}
  unsigned Number() const { return number_; }
  const std::string& Detail() const { return detail_; }
  const std::string& Subject() const { return subject_; }
  const char* what() const noexcept override { return detail_.c_str(); }

 private:
  unsigned number_;
  std::string detail_;
  std::string subject_;
};

[[noreturn]] void Throw(unsigned number, const std::string& detail = {});
// 3125 for name, with why it cannot be used when DAO's text does not say.
[[noreturn]] void ThrowInvalidName(const std::string& name, const std::string& reason = {});

// DAO's description of an error number, with subject put where DAO's text
// names it and detail (a file, a reason) added; control characters are
// shown as \xNN.
std::string DescribeError(unsigned number, const std::string& detail, const std::string& subject = {});

// The error a message of SQLite's carries when it begins with kRaisedMark
// and a number; nothing otherwise.
std::optional<DaoException> RaisedFailure(std::string_view message);
// The message that carries failure through SQLite (a virtual table's error)
// for RaisedFailure to give back whole.
std::string RaisedMessage(const DaoException& failure);

}  // namespace engine
