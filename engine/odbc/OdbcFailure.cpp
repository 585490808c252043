/*
 * Raises the engine's DAO errors for ODBC failures through the storage layer's Throw. The
 * connection failure is the exception: it throws DaoException itself so that the source's name
 * travels with the reason.
 */
#include "engine/odbc/OdbcFailure.h"

#include "engine/storage/Errors.h"

namespace engine {

void ThrowOdbcFailure(const std::string& reason) { Throw(dao::errOdbcCallFailed, reason); }

void ThrowOdbcConnectionFailure(const std::string& source, const std::string& reason) {
  throw DaoException(dao::errOdbcConnectionFailed, reason, source);
}

void ThrowOdbcCancelled(const std::string& reason) { Throw(dao::errOperationCanceled, reason); }

void ThrowOdbcReadOnly(const std::string& table) {
  Throw(dao::errReadOnly, "the linked table " + table + " has no unique key of one whole-number column");
}

}  // namespace engine
