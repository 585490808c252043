// Milliseconds since an arbitrary start, as a 32-bit count that wraps
// after about 49.7 days (monotonic clock).
#pragma once

#include "platform/ole/Types.h"

OLE_API DWORD GetTickCount();
