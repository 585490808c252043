// OLE start-up and shutdown for the program's thread.
#pragma once

#include "com/Export.h"

// OleInitialize for this thread; a failure raises EComException. S_FALSE (the
// thread was initialised already) counts as success and still needs its
// OleShutdown.
COM_API void OleStartup();
// OleUninitialize once, balancing one OleStartup.
COM_API void OleShutdown();

// OleStartup on construction, OleShutdown on destruction. When the start-up
// raises, no session results and nothing needs balancing.
class TOleSession final {
 public:
  TOleSession() { OleStartup(); }
  ~TOleSession() { OleShutdown(); }
  TOleSession(const TOleSession&) = delete;
  TOleSession& operator=(const TOleSession&) = delete;
};
