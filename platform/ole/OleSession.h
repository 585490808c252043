// OleSession: OLE started for the calling thread (OleInitialize) for as long
// as the object lives, and balanced (OleUninitialize) when it goes, on every
// way out. Made and destroyed on the same thread.
//
// S_FALSE (the thread was started already) is a success and is balanced like
// S_OK; a failed start-up is not balanced. The object never throws: a caller
// that cannot go on without OLE reads Result().
#pragma once

#include "platform/ole/OleInit.h"

class OleSession {
 public:
  OleSession() noexcept : result_(OleInitialize(nullptr)) {}
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() {
    if (Started()) OleUninitialize();
  }

  // OleInitialize's answer: S_OK, S_FALSE or the failure.
  HRESULT Result() const noexcept { return result_; }
  bool Started() const noexcept { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};
