// OLE start-up and shutdown for the program's thread, on the platform's
// OleSession.
#pragma once

#include "com/Export.h"
#include "platform/ole/OleSession.h"

// OLE started for this thread on construction (OleInitialize), balanced on
// destruction (OleUninitialize). A failed start-up raises EComException;
// then no session results and nothing needs balancing. S_FALSE (the thread
// was started already) counts as success and is balanced like S_OK.
class COM_API TOleSession final {
 public:
  TOleSession();
  TOleSession(const TOleSession&) = delete;
  TOleSession& operator=(const TOleSession&) = delete;

 private:
  OleSession FSession;
};
