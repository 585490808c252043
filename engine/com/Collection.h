// CollectionObject: the one implementation of DAO's collections.
//
// Members are engine objects of type Element (which gives ItemName());
// Item takes a position from 0 (any integer VARIANT) or a name (VT_BSTR,
// compared without regard to ASCII case); a miss gives 3265, or for a name
// the number the collection's owner chose (SetMissingName). Append and
// Delete answer 3251 unless the collection's owner supplies them (at
// construction or through SetEditing). A collection that its owner keeps
// registers with the owner (OwnedBy, Registration.h): once the owner is
// gone, Append and Delete answer 3420, and so does every member when the
// owner gave a check (SetOwnerCheck: the owner can be closed), which runs
// before every member, so the collection of a closed object answers as the
// object does (3420). _NewEnum is not offered (3251).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/com/Arguments.h"
#include "engine/com/ComObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/FieldLookup.h"
#include "engine/com/Members.h"
#include "engine/com/Registration.h"
#include "engine/storage/Schema.h"

namespace engine {

// The collections an object keeps, which must learn when it is gone.
using OwnedCollections = Children<ObjectBase, ObjectBase>;

template <class CollectionInterface, class ElementInterface, class Element>
class CollectionObject : public ComObject<CollectionInterface> {
 public:
  using AppendHook = std::function<void(IDispatch*)>;
  using DeleteHook = std::function<void(const std::string&)>;

  CollectionObject(const char* source, std::vector<Ref<Element>> items, AppendHook append = {},
                   DeleteHook remove = {})
      : source_(source), items_(std::move(items)), append_(std::move(append)), delete_(std::move(remove)) {}

  HRESULT get_Count(SHORT* c) override {
    return Answer(source_, c, [&] {
      CheckOwner();
      *c = static_cast<SHORT>(items_.size());
    });
  }
  HRESULT _NewEnum(IUnknown** ppunk) override { return NotSupported(source_, ppunk); }
  HRESULT Refresh() override { return S_OK; }
  HRESULT Append(IDispatch* object) override {
    return Guard(source_, [&] {
      CheckOwner();
      if (!append_) Throw(dao::errNotSupported);
      if (!object) Throw(dao::errInvalidArgument, "no object to append");
      append_(object);
    });
  }
  HRESULT Delete(BSTR name) override {
    return Guard(source_, [&] {
      CheckOwner();
      if (!delete_) Throw(dao::errNotSupported);
      delete_(Text(name));
    });
  }
  HRESULT get_Item(VARIANT item, ElementInterface** ppobj) override {
    return Answer(source_, ppobj, [&] {
      CheckOwner();
      *ppobj = Find(item)->NewReference();
    });
  }

  // The member that item names (3265 when none).
  Element* Find(const VARIANT& arg) const {
    const VARIANT& item = Deref(arg);
    if (item.vt == VT_BSTR && lookup_) {
      const int position = lookup_->Find(View(item.bstrVal));
      if (position < 0) Throw(missingName_, Text(item.bstrVal));
      return items_[static_cast<std::size_t>(position)].get();
    }
    if (item.vt == VT_BSTR) {
      const std::string name = Text(item.bstrVal);
      for (const auto& element : items_)
        if (SameName(element->ItemName(), name)) return element.get();
      Throw(missingName_, name);
    }
    const auto position = OptionalLong(item);
    if (!position || *position < 0 || static_cast<std::size_t>(*position) >= items_.size())
      Throw(dao::errItemNotFound);
    return items_[static_cast<std::size_t>(*position)].get();
  }

  std::vector<Ref<Element>>& Items() { return items_; }
  // Takes the member that name names out of the collection (nothing when none).
  void Remove(const std::string& name) {
    std::erase_if(items_, [&](const Ref<Element>& element) { return SameName(element->ItemName(), name); });
  }
  // Append and Delete, for an owner whose hooks need the collection itself.
  void SetEditing(AppendHook append, DeleteHook remove) {
    append_ = std::move(append);
    delete_ = std::move(remove);
  }
  // Runs before every member; throws when the owner is closed.
  void SetOwnerCheck(std::function<void()> check) { ownerCheck_ = std::move(check); }
  // The error of a name no member has (3265 unless set).
  void SetMissingName(unsigned number) { missingName_ = number; }
  // Names found by a lookup of the members' names, in their order.
  void SetNameLookup(std::shared_ptr<const FieldLookup> lookup) { lookup_ = std::move(lookup); }
  // The collection is kept by the object that owns list; its hooks and
  // check run only while that object lives: when it goes, Append and Delete
  // answer 3420 from then on, and so does every member when it gave a check.
  void OwnedBy(OwnedCollections& list) {
    owner_.emplace(list, this, [](ObjectBase& self) { static_cast<CollectionObject&>(self).OwnerGone(); });
  }

 private:
  const char* source_;
  std::vector<Ref<Element>> items_;
  AppendHook append_;
  DeleteHook delete_;
  std::shared_ptr<const FieldLookup> lookup_;
  std::function<void()> ownerCheck_;
  unsigned missingName_ = dao::errItemNotFound;
  std::optional<Registration<ObjectBase, ObjectBase>> owner_;

  void OwnerGone() {
    append_ = [](IDispatch*) { Throw(dao::errObjectInvalid, "its owner is gone"); };
    delete_ = [](const std::string&) { Throw(dao::errObjectInvalid, "its owner is gone"); };
    if (ownerCheck_) ownerCheck_ = [] { Throw(dao::errObjectInvalid, "its owner is gone"); };
  }
  void CheckOwner() const {
    if (ownerCheck_) ownerCheck_();
  }
};

}  // namespace engine
