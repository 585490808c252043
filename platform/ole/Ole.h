// The whole OLE runtime, with its owners of interfaces, BSTRs, VARIANTs and
// OLE sessions.
#pragma once

#include "platform/ole/Bstr.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OleInit.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/TickCount.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"
