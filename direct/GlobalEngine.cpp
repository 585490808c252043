/*
 * Creates DAO's engine in-process on the first Get and adopts the reference that creation
 * returned. A success with a null pointer is reported as E_POINTER, and a failure leaves engine_
 * empty, so the next call tries again.
 */
#include "direct/GlobalEngine.h"

#include "direct/DaoFailure.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/ClassRegistry.h"

namespace rapalo {

dao::DBEngine& GlobalEngine::Get() {
  if (!engine_) {
    void* created = nullptr;
    const HRESULT hr = CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine, &created);
    if (FAILED(hr) || created == nullptr) throw DescribeDaoFailure(FAILED(hr) ? hr : E_POINTER, nullptr);
    engine_ = ComPtr<dao::DBEngine>::Adopt(static_cast<dao::DBEngine*>(created));
  }
  return *engine_.get();
}

}  // namespace rapalo
