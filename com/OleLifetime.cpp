#include "com/OleLifetime.h"

#include "com/Exceptions.h"
#include "platform/ole/OleInit.h"

void OleStartup() { ComCheck(OleInitialize(nullptr)); }

void OleShutdown() { OleUninitialize(); }
