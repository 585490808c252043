// OLE start-up and shutdown, counted per thread.
#pragma once

#include "platform/ole/Types.h"

// S_OK on the thread's first call, S_FALSE when it is already initialised.
// pvReserved must be null (E_INVALIDARG otherwise).
OLE_API HRESULT OleInitialize(void* pvReserved);
// Balances one OleInitialize of this thread; extra calls are ignored.
OLE_API void OleUninitialize();
