/*
 * Implements the user and group objects and the collections that change the workgroup through
 * them. NewUser and NewGroup make an account that is not yet joined, and its name, PID and
 * password are checked as they are set. Appending it to a workspace collection asks the workgroup
 * to add it, then marks it joined, which fixes those parts. A joined account's Groups or Users is
 * built from the workgroup's memberships at that moment. Each Append or Delete hook changes the
 * workgroup before the collection's own list, so a change the workgroup throws on leaves both as
 * they were.
 */
#include "engine/com/AccountObjects.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/com/Arguments.h"
#include "engine/com/Members.h"
#include "engine/com/PropertyObjects.h"

namespace engine {
namespace {

// A password argument straight into a secret: a String's characters are
// never copied elsewhere.
SecretText SecretOf(const VARIANT& arg) {
  // A ByRef argument is read through first, so a String passed by reference also takes the direct
  // path below.
  const VARIANT& value = Deref(arg);
  // The BSTR's UTF-16 goes straight into the secret, skipping the UTF-8 std::string that
  // OptionalText would build.
  if (value.vt == VT_BSTR) return SecretText::FromUtf16(View(value.bstrVal));
  // Omitted, Empty and Null all mean no password; Null is caught here so it never reaches the
  // conversion in OptionalText.
  if (IsOmitted(value) || value.vt == VT_EMPTY || value.vt == VT_NULL) return SecretText();
  // Other types, such as a number, are converted to text (3421 when they cannot be), and the text
  // is moved into the secret.
  std::optional<std::string> text = OptionalText(value);
  return text ? SecretText(std::move(*text)) : SecretText();
}

template <class Account>
void SetParts(Account& account, const VARIANT& name, const VARIANT& pid) {
  // Left empty, a part is set later, or not at all for an object that only
  // names an account (a membership).
  if (auto text = OptionalText(name); text && !text->empty()) account.Parts().SetName(std::move(*text));
  if (auto text = OptionalText(pid); text && !text->empty()) account.Parts().SetPid(std::move(*text));
}

// The name of a user or group that a caller appends.
template <class Account>
Ref<Account> Appended(IDispatch* object, const char* what) {
  auto account = Unwrap<Account>(object);
  // An object that does not unwrap to Account fails here, before any name is read.
  if (!account) Throw(dao::errInvalidArgument, std::string("not a ") + what + " of this engine");
  // Checked here because SetParts may have left a new account's name unset.
  if (account->ItemName().empty()) Throw(dao::errInvalidArgument, std::string("a ") + what + " needs a name");
  return account;
}

// The accounts of the other kind that owner belongs to or holds: a user's
// groups (groups true) or a group's users. Appending and deleting there
// changes the memberships in the workgroup, which names each one user
// first, group second.
template <class Member, class Members, class Owner>
Ref<Members> MembersOf(Owner& owner, const char* source, bool groups) {
  WorkspaceObject& workspace = owner.Parts().Workspace();
  const std::string ownerName = owner.ItemName();
  std::vector<Ref<Member>> items;
  // The list is read once, now; later memberships show in this collection only when made through
  // its own hooks.
  for (std::string& name : groups ? workspace.GetWorkgroup().GroupsOf(ownerName)
                                  : workspace.GetWorkgroup().UsersOf(ownerName))
    items.push_back(Make<Member>(Ref<WorkspaceObject>::Retain(&workspace), std::move(name), true));
  auto collection = Make<Members>(source, std::move(items));
  // A plain pointer: the hooks live inside this collection and run only from its Append and
  // Delete, so it is valid whenever they run.
  Members* members = collection.get();
  // For user ann's Groups (groups true), Admins gives (ann, Admins); for group Admins's Users, ann
  // gives (ann, Admins) as well.
  const auto membership = [groups, ownerName](const std::string& other) {
    return groups ? std::pair{ownerName, other} : std::pair{other, ownerName};
  };
  collection->SetEditing(
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members, membership, groups](IDispatch* object) {
        auto member = Appended<Member>(object, groups ? "group" : "user");
        const auto [user, group] = membership(member->ItemName());
        // The workgroup is changed first, checked against the workspace's user; if it throws, the
        // collection's list is left untouched.
        ws->GetWorkgroup().AddMember(ws->User(), user, group);
        // The new member is a fresh joined object named with what Existing gives back for the
        // appended name, not the appended object itself.
        members->Items().push_back(Make<Member>(ws, ws->GetWorkgroup().Existing(member->ItemName(), groups), true));
      },
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members, membership](const std::string& name) {
        // The workgroup's membership goes first, then the list entry; Remove erases every member
        // whose name matches without regard to ASCII case.
        const auto [user, group] = membership(name);
        ws->GetWorkgroup().RemoveMember(ws->User(), user, group);
        members->Remove(name);
      });
  return collection;
}

}  // namespace

void AccountParts::SetName(std::string name) {
  // The after-append check comes first, so a joined account reports 3268 even for a name CheckName
  // would refuse; a failing check leaves name_ unchanged.
  if (inWorkgroup_) Throw(dao::errPropertyAfterAppend, "Name");
  Workgroup::CheckName(name);
  name_ = std::move(name);
}

void AccountParts::SetPid(std::string pid) {
  if (inWorkgroup_) Throw(dao::errPropertyAfterAppend, "PID");
  Workgroup::CheckPid(pid);
  pid_ = std::move(pid);
}

void AccountParts::RequireJoined() const {
  // Guards what needs the workgroup to know the account (Groups, Users, NewPassword); for an
  // unnamed new account the message starts with an empty name.
  if (!inWorkgroup_) Throw(dao::errInvalidOperation, name_ + " is no account of the workgroup yet");
}

void UserObject::SetPassword(SecretText password) {
  // Only a user not yet appended takes a password here; after that NewPassword is the way.
  if (parts_.InWorkgroup()) Throw(dao::errPropertyAfterAppend, "Password");
  Workgroup::CheckPassword(password);
  password_ = std::move(password);
}

HRESULT UserObject::get_Properties(dao::Properties** ppprops) {
  // The list holds only Name.
  return Get(*this, ppprops, [&] { return PropertyList().Text("Name", ItemName()).Build(); });
}
HRESULT UserObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(ItemName()); }); }
HRESULT UserObject::put_Name(BSTR bstr) {
  return Member(*this, [&] { parts_.SetName(Text(bstr)); });
}
HRESULT UserObject::put_PID(BSTR bstr) {
  return Member(*this, [&] { parts_.SetPid(Text(bstr)); });
}
HRESULT UserObject::put_Password(BSTR bstr) {
  return Member(*this, [&] {
    // A null BSTR gives an empty view, so it sets an empty password, which still passes through
    // CheckPassword.
    SetPassword(SecretText::FromUtf16(View(bstr)));
  });
}
HRESULT UserObject::get_Groups(dao::Groups** ppgrps) {
  return Get(*this, ppgrps, [&] {
    // A user the workgroup does not have yet has no memberships to list, so this throws 3219
    // first.
    parts_.RequireJoined();
    return MembersOf<GroupObject, GroupsCollection>(*this, "DAO.Groups", true).Detach();
  });
}
HRESULT UserObject::NewPassword(BSTR bstrOld, BSTR bstrNew) {
  return Member(*this, [&] {
    parts_.RequireJoined();
    WorkspaceObject& workspace = parts_.Workspace();
    // The workspace's user asks for the change on behalf of this account's name; both secrets come
    // straight from the BSTRs' UTF-16.
    workspace.GetWorkgroup().NewPassword(workspace.User(), ItemName(), SecretText::FromUtf16(View(bstrOld)),
                                         SecretText::FromUtf16(View(bstrNew)));
  });
}
HRESULT UserObject::CreateGroup(VARIANT Name, VARIANT PID, dao::Group** ppgrp) {
  // The new group belongs to the workspace, not to this user: it becomes a membership only when
  // appended to this user's Groups.
  return Get(*this, ppgrp, [&] { return NewGroup(parts_.Workspace(), Name, PID).Detach(); });
}

HRESULT GroupObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&] { return PropertyList().Text("Name", ItemName()).Build(); });
}
HRESULT GroupObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(ItemName()); }); }
HRESULT GroupObject::put_Name(BSTR bstr) {
  return Member(*this, [&] { parts_.SetName(Text(bstr)); });
}
HRESULT GroupObject::put_PID(BSTR bstr) {
  return Member(*this, [&] { parts_.SetPid(Text(bstr)); });
}
HRESULT GroupObject::get_Users(dao::Users** ppusrs) {
  return Get(*this, ppusrs, [&] {
    parts_.RequireJoined();
    return MembersOf<UserObject, UsersCollection>(*this, "DAO.Users", false).Detach();
  });
}
HRESULT GroupObject::CreateUser(VARIANT Name, VARIANT PID, VARIANT Password, dao::User** ppusr) {
  return Get(*this, ppusr, [&] { return NewUser(parts_.Workspace(), Name, PID, Password).Detach(); });
}

Ref<UserObject> NewUser(WorkspaceObject& workspace, const VARIANT& name, const VARIANT& pid, const VARIANT& password) {
  // Made with an empty name and not joined, so SetParts and SetPassword can still set its parts.
  auto user = Make<UserObject>(Ref<WorkspaceObject>::Retain(&workspace), std::string(), false);
  SetParts(*user, name, pid);
  // An omitted password leaves the default secret unchecked; any given one, even Null, goes
  // through SetPassword's checks.
  if (!IsOmitted(password)) user->SetPassword(SecretOf(password));
  return user;
}

Ref<GroupObject> NewGroup(WorkspaceObject& workspace, const VARIANT& name, const VARIANT& pid) {
  auto group = Make<GroupObject>(Ref<WorkspaceObject>::Retain(&workspace), std::string(), false);
  SetParts(*group, name, pid);
  return group;
}

Ref<UsersCollection> WorkgroupUsers(WorkspaceObject& workspace) {
  std::vector<Ref<UserObject>> items;
  // Names(false) lists users and Names(true) groups; each becomes a joined object.
  for (std::string& name : workspace.GetWorkgroup().Names(false))
    items.push_back(Make<UserObject>(Ref<WorkspaceObject>::Retain(&workspace), std::move(name), true));
  auto collection = Make<UsersCollection>("DAO.Users", std::move(items));
  UsersCollection* members = collection.get();
  collection->SetEditing(
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members](IDispatch* object) {
        auto user = Appended<UserObject>(object, "user");
        // An object already joined, such as one taken from this collection, is refused as a
        // duplicate.
        if (user->Parts().InWorkgroup()) Throw(dao::errNameInCollection, user->ItemName());
        // An unset PID fails here, before the workgroup is asked.
        if (user->Parts().Pid().empty()) Throw(kErrInvalidPid, "a new account needs a PID");
        ws->GetWorkgroup().AddUser(ws->User(), user->ItemName(), user->Parts().Pid(), user->Password());
        // Marked joined only after AddUser returns, so a refused add leaves the object editable
        // for another try.
        user->Parts().Joined();
        members->Items().push_back(std::move(user));
      },
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members](const std::string& name) {
        // false selects a user; the group hook below passes true.
        ws->GetWorkgroup().Remove(ws->User(), name, false);
        members->Remove(name);
      });
  return collection;
}

Ref<GroupsCollection> WorkgroupGroups(WorkspaceObject& workspace) {
  std::vector<Ref<GroupObject>> items;
  for (std::string& name : workspace.GetWorkgroup().Names(true))
    items.push_back(Make<GroupObject>(Ref<WorkspaceObject>::Retain(&workspace), std::move(name), true));
  auto collection = Make<GroupsCollection>("DAO.Groups", std::move(items));
  GroupsCollection* members = collection.get();
  collection->SetEditing(
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members](IDispatch* object) {
        // The same steps as for users, with no password passed to the workgroup.
        auto group = Appended<GroupObject>(object, "group");
        if (group->Parts().InWorkgroup()) Throw(dao::errNameInCollection, group->ItemName());
        if (group->Parts().Pid().empty()) Throw(kErrInvalidPid, "a new account needs a PID");
        ws->GetWorkgroup().AddGroup(ws->User(), group->ItemName(), group->Parts().Pid());
        group->Parts().Joined();
        members->Items().push_back(std::move(group));
      },
      [ws = Ref<WorkspaceObject>::Retain(&workspace), members](const std::string& name) {
        ws->GetWorkgroup().Remove(ws->User(), name, true);
        members->Remove(name);
      });
  return collection;
}

}  // namespace engine
