// The whole OLE runtime.
#pragma once

#include "platform/ole/Bstr.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/OleInit.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/TickCount.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"
