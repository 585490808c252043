// Hostile arguments for DAO's members: names that quote, bracket, chain
// statements, hold NULs or broken UTF-16 or run to 64 KiB, and a VARIANT of
// every type, well-formed or not (arrays, references, interfaces, unknown
// type codes, null pointers). The set owns what its VARIANTs point at; the
// VARIANTs themselves are views, valid while the set lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ole/Bstr.h"
#include "platform/ole/Variant.h"

namespace reliability {

// A COM object of another implementation: IUnknown and IDispatch, nothing
// else. It counts its references so that a test can see that none was kept.
class ForeignObject final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  ULONG References() const { return references_; }

 private:
  ULONG references_ = 1;  // the creator's
};

struct HostileName {
  std::string label;
  BSTR text;  // owned by the set; may be null
  // Whether an object of that name must be made (a legitimate name that
  // only SQL finds hostile), must be refused (no name at all), or either.
  // A name taken must read back as given, malformed UTF-16 replaced by
  // U+FFFD as every text conversion of the system does.
  enum class Creation { Made, Refused, Either } creation;
};

struct HostileValue {
  std::string label;
  VARIANT value;
};

class HostileSet {
 public:
  HostileSet();
  HostileSet(const HostileSet&) = delete;
  HostileSet& operator=(const HostileSet&) = delete;
  ~HostileSet();

  const std::vector<HostileName>& Names() const { return names_; }
  const std::vector<HostileValue>& Values() const { return values_; }
  // The object that the VT_DISPATCH and VT_UNKNOWN values hold.
  const ForeignObject& Foreign() const;

 private:
  BSTR Keep(const std::u16string& text);
  struct Storage;
  std::unique_ptr<Storage> storage_;
  std::vector<HostileName> names_;
  std::vector<HostileValue> values_;
};

}  // namespace reliability
