// Creates a COM object through the class factory of an in-process server.
#pragma once

#include "com/Export.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

// CoGetClassObject(ClassID, CLSCTX_INPROC_SERVER) for IClassFactory, then
// CreateInstance(no outer object, InterfaceID). The factory is released on every way
// out. Returns the object with the one reference that CreateInstance gave it,
// which passes to the caller. A failed HRESULT raises EComException.
COM_API IUnknown* CreateInprocObject(const CLSID& ClassID, const IID& InterfaceID);
