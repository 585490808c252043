/*
 * Keeps the error records of the last call that reported anything, in one process-wide list
 * guarded by a mutex. RecordNotes and RecordFailure each build a whole new list outside the lock
 * and then replace the old list under it, so LastError and LastErrors see the old list or the new
 * one, never a mix. For an ODBC failure, RecordFailure turns each driver diagnostic into its own
 * record ahead of the DAO record.
 */
#include "engine/com/ComErrors.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace engine {
namespace {

std::mutex recordMutex;
std::vector<ErrorRecord> lastErrors;  // the last call's: most often one failure

}  // namespace

ErrorRecord LastError() {
  std::lock_guard lock(recordMutex);
  // With nothing recorded yet, or after notes with no details, the default record with number 0 is
  // given.
  return lastErrors.empty() ? ErrorRecord{} : lastErrors.back();
}

std::vector<ErrorRecord> LastErrors() {
  std::lock_guard lock(recordMutex);
  return lastErrors;
}

void RecordNotes(const char* source, unsigned number, const std::vector<std::string>& details) {
  std::vector<ErrorRecord> records;
  for (const std::string& detail : details)
    records.push_back(ErrorRecord{static_cast<long>(number), DescribeError(number, detail, {}), source ? source : "DAO"});
  std::lock_guard lock(recordMutex);
  lastErrors = std::move(records);
}

namespace {

bool IsOdbcFailure(unsigned number) {
  return number == dao::errOdbcCallFailed || number == dao::errOdbcConnectionFailed ||
         number == dao::errOperationCanceled;
}

// A driver's diagnostic line "[SQLSTATE] message (#native)": its native
// number, or 0.
long NativeNumber(std::string_view line) {
  const std::size_t mark = line.rfind("(#");
  // Example: "[08001] no server (#17)" gives 17. "(#)", a non-digit as in "(#1a)", or a line not
  // ending in ')' gives 0.
  if (mark == std::string_view::npos || line.back() != ')') return 0;
  long native = 0;
  for (std::size_t i = mark + 2; i + 1 < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    native = native * 10 + (line[i] - '0');
  }
  return native;
}

}  // namespace

HRESULT RecordFailure(const char* source, unsigned number, const std::string& detail, const std::string& subject) {
  std::vector<ErrorRecord> records;
  std::string own = detail;
  // An ODBC failure lists the driver's diagnostics first, each an error of
  // its own, and then DAO's (which the caller's HRESULT gives).
  if (IsOdbcFailure(number)) {
    own.clear();
    std::size_t at = 0;
    // The test is <= so that text after the last newline is still read. Lines starting with '['
    // become ODBC records; the other lines are joined with "; " into the DAO record's detail.
    while (at <= detail.size()) {
      std::size_t end = detail.find('\n', at);
      if (end == std::string::npos) end = detail.size();
      const std::string line = detail.substr(at, end - at);
      at = end + 1;
      if (line.empty()) continue;
      if (line.front() == '[') {
        records.push_back(ErrorRecord{NativeNumber(line), line, "ODBC"});
      } else {
        if (!own.empty()) own += "; ";
        own += line;
      }
    }
  }
  // The DAO record is pushed last, so LastError, which reads the back of the list, gives it.
  records.push_back(ErrorRecord{static_cast<long>(number), DescribeError(number, own, subject), source ? source : "DAO"});
  {
    std::lock_guard lock(recordMutex);
    lastErrors = std::move(records);
  }
  return MakeDaoHResult(number);
}

HRESULT NotSupported(const char* source) { return RecordFailure(source, dao::errNotSupported, {}); }

}  // namespace engine
