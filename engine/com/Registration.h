// How engine objects know each other: a parent lists its children through
// Children<Parent, Child>, and each child owns the Registration that puts it
// on that list.
//
// A Registration's constructor puts its child on the parent's list and its
// destructor takes it off, so no object writes Add/Remove/Detach by hand.
// When the parent dies first, its list clears every registration's parent:
// GetParent() is then null, which the child answers as 3420, and calls the
// child's ParentGone hook when the registration has one (for a child that
// would rather change once than ask at every call). That is how an
// object that a parent owns (a recordset's fields, a table definition's
// fields, a collection whose Append belongs to its owner) learns that its
// parent is gone; it cannot keep its parent alive, for the parent keeps it.
// A child that its parent does not own (a recordset of a database, a
// database of a workspace) holds a counted reference (Ref) to the parent as
// well, declared before the Registration, so that it leaves the list before
// it lets its parent go.
//
// GetParent() is one load: a per-row member may ask it. The list is walked
// only through Snapshot(), which holds a reference to each child, so a walk
// survives children that close, leave or die meanwhile. One thread at a
// time, as every engine object.
#pragma once

#include <vector>

#include "engine/com/Ref.h"

namespace engine {

template <class Parent, class Child>
class Children;

template <class Parent, class Child>
class Registration {
 public:
  using ParentGone = void (*)(Child& child);
  Registration(Children<Parent, Child>& list, Child* child, ParentGone gone = nullptr)
      : list_(&list), child_(child), gone_(gone) {
    list.Link(this);
  }
  ~Registration() {
    if (list_) list_->Unlink(this);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  // The parent, or null once it is gone.
  Parent* GetParent() const { return parent_; }

 private:
  friend class Children<Parent, Child>;
  Children<Parent, Child>* list_;
  Child* child_;
  ParentGone gone_;
  Parent* parent_ = nullptr;
  Registration* prev_ = nullptr;
  Registration* next_ = nullptr;
};

template <class Parent, class Child>
class Children {
 public:
  explicit Children(Parent* parent) : parent_(parent) {}
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  // The parent is going: every child still registered learns it.
  ~Children() { EndAll(); }
  // Every child registered now learns that its parent is gone, as at the
  // parent's end.
  void EndAll() {
    for (Registration<Parent, Child>* node = head_; node;) {
      Registration<Parent, Child>* next = node->next_;
      node->list_ = nullptr;
      node->parent_ = nullptr;
      node->prev_ = node->next_ = nullptr;
      if (node->gone_) node->gone_(*node->child_);
      node = next;
    }
    head_ = tail_ = nullptr;
  }

  bool Empty() const { return head_ == nullptr; }
  // The children registered now, oldest first, each with a reference.
  std::vector<Ref<Child>> Snapshot() const {
    std::vector<Ref<Child>> children;
    for (auto* node = head_; node; node = node->next_) children.push_back(Ref<Child>::Retain(node->child_));
    return children;
  }

 private:
  friend class Registration<Parent, Child>;
  void Link(Registration<Parent, Child>* node) {
    node->parent_ = parent_;
    node->prev_ = tail_;
    (tail_ ? tail_->next_ : head_) = node;
    tail_ = node;
  }
  void Unlink(Registration<Parent, Child>* node) {
    (node->prev_ ? node->prev_->next_ : head_) = node->next_;
    (node->next_ ? node->next_->prev_ : tail_) = node->prev_;
    node->prev_ = node->next_ = nullptr;
  }

  Parent* parent_;
  Registration<Parent, Child>* head_ = nullptr;
  Registration<Parent, Child>* tail_ = nullptr;
};

}  // namespace engine
