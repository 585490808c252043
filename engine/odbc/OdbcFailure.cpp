#include "engine/odbc/OdbcFailure.h"

#include "engine/storage/Errors.h"

namespace engine {

namespace {
constexpr unsigned kErrOdbcCallFailed = 3146;
}  // namespace

void ThrowOdbcFailure(const std::string& reason) { Throw(kErrOdbcCallFailed, reason); }

}  // namespace engine
