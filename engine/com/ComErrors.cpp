#include "engine/com/ComErrors.h"

#include <mutex>
#include <utility>

namespace engine {
namespace {

std::mutex recordMutex;
std::vector<ErrorRecord> lastErrors;  // the last call's: most often one failure

}  // namespace

ErrorRecord LastError() {
  std::lock_guard lock(recordMutex);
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

HRESULT RecordFailure(const char* source, unsigned number, const std::string& detail, const std::string& subject) {
  ErrorRecord record{static_cast<long>(number), DescribeError(number, detail, subject), source ? source : "DAO"};
  {
    std::lock_guard lock(recordMutex);
    lastErrors.assign(1, std::move(record));
  }
  return MakeDaoHResult(number);
}

HRESULT NotSupported(const char* source) { return RecordFailure(source, dao::errNotSupported, {}); }

}  // namespace engine
