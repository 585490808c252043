// Turning a failed DAO call into the run-time error that ends the run.
#pragma once

#include "direct/RunError.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo {

// The error for a failed HRESULT. A DAO error (facility 10) is reported with
// its number and the description that the engine's Errors collection gives
// for it; any other failure with the HRESULT in decimal and hex. engine may
// be null (the engine itself could not be created).
RunError DescribeDaoFailure(HRESULT hr, dao::DBEngine* engine);

// Checks each DAO call of a run: a failed HRESULT throws its RunError.
class DaoCheck {
 public:
  explicit DaoCheck(dao::DBEngine& engine) : engine_(engine) {}

  void operator()(HRESULT hr) const {
    if (FAILED(hr)) throw DescribeDaoFailure(hr, &engine_);
  }

 private:
  dao::DBEngine& engine_;
};

}  // namespace rapalo
