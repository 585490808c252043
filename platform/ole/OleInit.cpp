// OLE start-up and shutdown: a count per thread.
#include "platform/ole/OleInit.h"

namespace {

thread_local unsigned initialisations = 0;

}  // namespace

HRESULT OleInitialize(void* pvReserved) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  return initialisations++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  if (initialisations > 0) --initialisations;
}
