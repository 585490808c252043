// Turning a failed DAO call into an exception that keeps its HRESULT and the
// engine's description of the failure.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ole/Types.h"

namespace dao {
struct DBEngine;
}

namespace reliability {

class DaoCallError : public std::runtime_error {
 public:
  DaoCallError(HRESULT hr, const std::string& message) : std::runtime_error(message), hr_(hr) {}
  HRESULT Result() const { return hr_; }
  // DAO's error number, 0 when the failure was no DAO error.
  unsigned Number() const;

 private:
  HRESULT hr_;
};

// Throws DaoCallError for a failed hr, naming what and, when engine is given,
// the description of DBEngine.Errors(0).
void Check(HRESULT hr, std::string_view what, dao::DBEngine* engine = nullptr);

// "Description (number)" of DBEngine.Errors(0), "" when there is none.
std::string LastErrorText(dao::DBEngine& engine);

}  // namespace reliability
