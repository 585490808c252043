// The common ground of the DAO object wrapper: TDDObject, the collection
// bases, the shell that every concrete object class shares, and the four
// concrete collections.
//
// What holds for every wrapper class:
//  1. A wrapper owns its handle (TInterfaceWrapper), which holds exactly one
//     DAO reference, and gives it back when it is destroyed. It never points
//     back to the wrapper that made it.
//  2. Cached children (Workspaces, TableDefs, Fields, GetProperties) are made
//     on first use by one DAO getter call, owned by the wrapper and returned
//     by reference; callers never free them. A failed first use caches
//     nothing and the next call asks DAO again.
//  3. Wrappers that a method creates, opens or looks up come back as
//     std::unique_ptr and belong to the caller. They are never cached.
//  4. GetInterface and the typed twins (DaoRecordset, DaoFields, ...) return
//     the DAO interface borrowed: no reference is added.
//  5. A wrapper without a usable interface raises EInvalidInterface with its
//     class's message, and DAO is not called. A failed DAO call raises
//     EComException; what was made for the call is freed first.
//  6. A wrapper is destroyed children first, then its handle, then its
//     Properties collection (member order: the class's own cached children,
//     then TDDShell::FHandle, then TDDObject::FProperties).
//  7. Single-threaded: wrappers are made, used and freed on one thread.
//  8. Each family header includes what it uses and names the wrappers that
//     its members return by a forward declaration only: a caller includes
//     the header of each class it uses (dao/DDWrapper.h has them all).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "com/InterfaceWrapper.h"
#include "com/Marshal.h"
#include "com/Variant.h"
#include "dao/DDCall.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/SmallBlocks.h"

class TDDProperties;
class TDDProperty;
class TDDWorkspace;
class TDDTableDef;
class TDDField;

// The base of every wrapped DAO object (not of the collections). Wrappers
// live in the runtime's small blocks (platform/ole/SmallBlocks.h), so that a
// field wrapper made and dropped per row does not reach the heap.
class DAO_API TDDObject : public ole::SmallBlockObject {
 public:
  // Inline, the destructor below TDDProperties: a row's field wrapper is
  // made and freed through them.
  TDDObject() = default;
  virtual ~TDDObject();
  TDDObject(const TDDObject&) = delete;
  TDDObject& operator=(const TDDObject&) = delete;

  virtual dao::DaoObject* GetInterface() const = 0;
  virtual TDDProperties& GetProperties() = 0;

 protected:
  // Empty until the first GetProperties; freed after everything else.
  std::unique_ptr<TDDProperties> FProperties;
};

class DAO_API TDDCollection {
 public:
  TDDCollection() = default;
  virtual ~TDDCollection();
  TDDCollection(const TDDCollection&) = delete;
  TDDCollection& operator=(const TDDCollection&) = delete;

  virtual dao::Collection* GetInterface() const = 0;
  void Refresh();
};

class DAO_API TDDDynaCollection : public TDDCollection {
 public:
  dao::DynaCollection* GetInterface() const override = 0;
  // Asks Obj for its interface first, then the collection for its own. Obj
  // stays owned by the caller; DAO keeps the appended object.
  virtual void Append(TDDObject& Obj);
  void Delete(std::string_view Name);
};

// The shell of the four concrete collections: the handle, GetInterface with
// the collection's message, the typed twin and the lookup of one element
// (made public by the collections that offer it).
template <class Intf, class Element, class Kind>
class DAO_API TDDCollectionShell : public TDDDynaCollection {
 public:
  using Interface = Intf;

  explicit TDDCollectionShell(std::unique_ptr<TInterfaceWrapper> Handle) noexcept : FHandle(std::move(Handle)) {}

  dao::DynaCollection* GetInterface() const override { return Dao(); }

 protected:
  Intf* Dao() const { return ddcall::TypedInterfaceOf<Intf>(FHandle.get(), Kind::Message); }

  // A new Element by position (an integer Variant, VT_I4) or by name
  // (program text, a VT_BSTR). Index is only read, never changed.
  std::unique_ptr<Element> Item(const Variant& Index) {
    return ddcall::Create<Element>([&](typename Element::Interface** Out) {
      const BorrowedArg Key(Index);
      return Dao()->get_Item(Key.get(), Out);
    });
  }

 private:
  std::unique_ptr<TInterfaceWrapper> FHandle;
};

struct DAO_API TDDWorkspacesKind {
  static constexpr const char* Message = "Invalid Dao Workspaces Interface.";
};
struct DAO_API TDDTableDefsKind {
  static constexpr const char* Message = "Invalid Dao TableDefs Interface.";
};
struct DAO_API TDDFieldsKind {
  static constexpr const char* Message = "Invalid Dao Fields Interface.";
};
struct DAO_API TDDPropertiesKind {
  static constexpr const char* Message = "Invalid Dao Properties Interface.";
};

class DAO_API TDDWorkspaces final : public TDDCollectionShell<dao::Workspaces, TDDWorkspace, TDDWorkspacesKind> {
 public:
  using TDDCollectionShell::Item;  // include dao/DDEngine.h to call it
  using TDDCollectionShell::TDDCollectionShell;
  dao::Workspaces* DaoWorkspaces() const { return Dao(); }
};

class DAO_API TDDTableDefs final : public TDDCollectionShell<dao::TableDefs, TDDTableDef, TDDTableDefsKind> {
 public:
  using TDDCollectionShell::TDDCollectionShell;
};

class DAO_API TDDFields final : public TDDCollectionShell<dao::Fields, TDDField, TDDFieldsKind> {
 public:
  using TDDCollectionShell::Item;  // include dao/DDTableDef.h to call it
  using TDDCollectionShell::TDDCollectionShell;
  dao::Fields* DaoFields() const { return Dao(); }
};

class DAO_API TDDProperties final : public TDDCollectionShell<dao::Properties, TDDProperty, TDDPropertiesKind> {
 public:
  using TDDCollectionShell::TDDCollectionShell;
};

inline TDDObject::~TDDObject() = default;

// The number of live wrappers of the class whose messages Kind holds: one
// counter for the library and every program using it, as Kind is exported.
template <class Kind>
struct DAO_API TDDLiveCount {
  static inline long Value = 0;
};

// The shell of every concrete object class: the handle, GetInterface and the
// typed twin with the class's message (Kind::Message), and GetProperties.
// Each class adds its named twin, its cached children and its DAO members.
template <class Intf, class Kind>
class DAO_API TDDShell : public TDDObject {
 public:
  using Interface = Intf;

  // Takes over Handle; a null Handle makes a wrapper whose every DAO member
  // raises EInvalidInterface with Kind::Message.
  explicit TDDShell(std::unique_ptr<TInterfaceWrapper> Handle) noexcept : FHandle(std::move(Handle)) {
    ++TDDLiveCount<Kind>::Value;
  }
  ~TDDShell() override { --TDDLiveCount<Kind>::Value; }

  dao::DaoObject* GetInterface() const override { return Dao(); }

  TDDProperties& GetProperties() override {
    return ddcall::Cached(FProperties, [this](dao::Properties** Out) { return Dao()->get_Properties(Out); });
  }

  // Test hook: the number of wrappers of this class alive now.
  static long LiveForTesting() noexcept { return TDDLiveCount<Kind>::Value; }

 protected:
  Intf* Dao() const { return ddcall::TypedInterfaceOf<Intf>(FHandle.get(), Kind::Message); }

 private:
  std::unique_ptr<TInterfaceWrapper> FHandle;
};
