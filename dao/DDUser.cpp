/*
 * Forwards user and group calls to DAO. Each method builds its arguments inside a lambda that it
 * passes to ddcall, so the arguments live for just that one call.
 */
#include "dao/DDUser.h"

#include "platform/ole/OwnedBstr.h"

void TDDUser::NewPassword(std::string_view Old, std::string_view New) {
  ddcall::Call([&] {
    OwnedBstr OldText(Old);
    OwnedBstr NewText(New);
    return DaoUser()->NewPassword(OldText.get(), NewText.get());
  });
}

// Unlike NewPassword's two plain BSTRs, these go as ComArg values, which the call transcripts
// record as VT_BSTR.
std::unique_ptr<TDDGroup> TDDUser::CreateGroup(std::string_view Name, std::string_view PID) {
  return ddcall::Create<TDDGroup>([&](dao::Group** Out) {
    ComArg NameArg(Name);
    ComArg PidArg(PID);
    return DaoUser()->CreateGroup(NameArg.get(), PidArg.get(), Out);
  });
}

std::unique_ptr<TDDUser> TDDGroup::CreateUser(std::string_view Name, std::string_view PID, std::string_view Password) {
  return ddcall::Create<TDDUser>([&](dao::User** Out) {
    ComArg NameArg(Name);
    ComArg PidArg(PID);
    ComArg PasswordArg(Password);
    return DaoGroup()->CreateUser(NameArg.get(), PidArg.get(), PasswordArg.get(), Out);
  });
}
