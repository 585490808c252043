// Shared by the runtime's tests: a fixture that proves no BSTR or SAFEARRAY
// leaked, a reference-counting fake object, and a readable form of VARIANTs.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ole/Ole.h"

// Every test of this fixture ends with the live BSTR and SAFEARRAY counts
// where it started.
class LeakCheckedTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(OleLiveBstrCount(), bstrsAtStart_) << "BSTRs leaked or freed twice";
    EXPECT_EQ(OleLiveSafeArrayCount(), arraysAtStart_) << "SAFEARRAYs leaked or destroyed twice";
  }

 private:
  long bstrsAtStart_ = OleLiveBstrCount();
  long arraysAtStart_ = OleLiveSafeArrayCount();
};

// An IUnknown that only counts its references (it lives on the stack).
class CountingUnknown : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (riid == IID_IUnknown) {
      *ppvObject = this;
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  ULONG references = 1;
};

// "TYPE:value", e.g. I4:-3, R8:2.5, BSTR:"2.5", BOOL:-1, CY:15000 (scaled).
inline std::string Describe(const VARIANT& v) {
  std::ostringstream text;
  text.precision(17);
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I1: text << "I1:" << int{v.cVal}; break;
    case VT_UI1: text << "UI1:" << unsigned{v.bVal}; break;
    case VT_I2: text << "I2:" << v.iVal; break;
    case VT_UI2: text << "UI2:" << v.uiVal; break;
    case VT_I4: text << "I4:" << v.lVal; break;
    case VT_UI4: text << "UI4:" << v.ulVal; break;
    case VT_INT: text << "INT:" << v.intVal; break;
    case VT_UINT: text << "UINT:" << v.uintVal; break;
    case VT_I8: text << "I8:" << v.llVal; break;
    case VT_UI8: text << "UI8:" << v.ullVal; break;
    case VT_R4: text << "R4:" << v.fltVal; break;
    case VT_R8: text << "R8:" << v.dblVal; break;
    case VT_DATE: text << "DATE:" << v.date; break;
    case VT_CY: text << "CY:" << v.cyVal.int64; break;
    case VT_BOOL: text << "BOOL:" << v.boolVal; break;
    case VT_BSTR: text << "BSTR:\"" << Utf8FromBstr(v.bstrVal) << '"'; break;
    default: text << "VT" << v.vt; break;
  }
  return text.str();
}

// The name of an HRESULT these tests expect, or its hex form.
inline std::string HResultName(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case DISP_E_OVERFLOW: return "OVERFLOW";
    case DISP_E_TYPEMISMATCH: return "TYPEMISMATCH";
    case DISP_E_BADVARTYPE: return "BADVARTYPE";
    default: {
      std::ostringstream text;
      text << "0x" << std::hex << static_cast<unsigned>(hr);
      return text.str();
    }
  }
}
