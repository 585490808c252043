#include "engine/com/ComErrors.h"

#include <mutex>

namespace engine {
namespace {

std::mutex recordMutex;
ErrorRecord lastError;

}  // namespace

ErrorRecord LastError() {
  std::lock_guard lock(recordMutex);
  return lastError;
}

HRESULT RecordFailure(const char* source, unsigned number, const std::string& detail, const std::string& subject) {
  ErrorRecord record{static_cast<long>(number), DescribeError(number, detail, subject), source ? source : "DAO"};
  {
    std::lock_guard lock(recordMutex);
    lastError = std::move(record);
  }
  return MakeDaoHResult(number);
}

HRESULT NotSupported(const char* source) { return RecordFailure(source, dao::errNotSupported, {}); }

}  // namespace engine
