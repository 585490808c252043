// Inside the runtime: a BSTR whose characters the caller writes at once.
#pragma once

#include "platform/ole/Types.h"

namespace ole_internal {

// A BSTR of cch characters left unset (the terminator is set); null when
// the length does not fit or memory runs out. Counted like any BSTR.
BSTR AllocBstrUnset(UINT cch);

}  // namespace ole_internal
