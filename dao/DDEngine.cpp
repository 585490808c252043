/*
 * Forwards the members of TDDdbEngine and TDDWorkspace to DAO's engine and workspace interfaces
 * through the ddcall helpers, which free each call's converted arguments before checking its
 * HRESULT. The default constructor creates the engine object from its class, and the other
 * constructor adopts a handle already made. Opening and creating a database go through shared
 * helpers that are given a lambda for the interface, so the engine and a workspace do both the
 * same way. Workspaces is cached on first use.
 */
#include "dao/DDEngine.h"

#include "dao/DDDatabase.h"
#include "dao/DDSharedMembers.h"
#include "dao/DDUser.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/OwnedBstr.h"

TDDdbEngine::TDDdbEngine()
    : TDDShell(TInterfaceWrapper::CreateFromClass(dao::CLSID_DBEngine, dao::InterfaceId<dao::DBEngine>::value)) {}

// Takes over a handle made elsewhere; nothing is called on DAO.
TDDdbEngine::TDDdbEngine(std::unique_ptr<TInterfaceWrapper> Handle) noexcept : TDDShell(std::move(Handle)) {}

TDDdbEngine::~TDDdbEngine() = default;

TDDWorkspaces& TDDdbEngine::Workspaces() {
  // Cached like TDDDatabase::TableDefs: made by the first successful call and returned as the same
  // wrapper afterwards.
  return ddcall::Cached(FWorkspaces, [this](dao::Workspaces** Out) { return DaoEngine()->get_Workspaces(Out); });
}

void TDDdbEngine::Idle(bool FreeLocks) {
  ddcall::Call([&] {
    // Because it is built from an int32_t, the flag goes as a VT_I4 holding 1 or 0 rather than as
    // a VT_BOOL.
    ComArg Action(int32_t{FreeLocks ? 1 : 0});
    return DaoEngine()->Idle(Action.get());
  });
}

void TDDdbEngine::CompactDatabase(std::string_view SrcName, std::string_view DstName, std::string_view DstConnect,
                                  int32_t Options, std::string_view SrcConnect) {
  ddcall::Call([&] {
    // The two names are passed as BSTRs, and the connect strings and Options as VARIANTs.
    OwnedBstr Src(SrcName);
    OwnedBstr Dst(DstName);
    ComArg DstConn(DstConnect);
    ComArg Opts(Options);
    ComArg SrcConn(SrcConnect);
    return DaoEngine()->CompactDatabase(Src.get(), Dst.get(), DstConn.get(), Opts.get(), SrcConn.get());
  });
}

void TDDdbEngine::RepairDatabase(std::string_view Name) {
  ddcall::Call([&] {
    OwnedBstr Text(Name);
    return DaoEngine()->RepairDatabase(Text.get());
  });
}

void TDDdbEngine::RegisterDatabase(std::string_view Dsn, std::string_view Driver, bool Silent,
                                   std::string_view Attributes) {
  ddcall::Call([&] {
    OwnedBstr DsnText(Dsn);
    OwnedBstr DriverText(Driver);
    OwnedBstr AttributesText(Attributes);
    // Silent becomes -1 or 0 through ToVariantBool, then is narrowed to DAO's VARIANT_BOOL
    // parameter.
    return DaoEngine()->RegisterDatabase(DsnText.get(), DriverText.get(),
                                         static_cast<VARIANT_BOOL>(ToVariantBool(Silent)), AttributesText.get());
  });
}

std::unique_ptr<TDDWorkspace> TDDdbEngine::CreateWorkspace(std::string_view Name, std::string_view UserName,
                                                           std::string_view Password) {
  return ddcall::Create<TDDWorkspace>([&](dao::Workspace** Out) {
    // The password is held in a BSTR that is freed when the lambda returns.
    OwnedBstr NameText(Name);
    OwnedBstr UserText(UserName);
    OwnedBstr PasswordText(Password);
    return DaoEngine()->CreateWorkspace(NameText.get(), UserText.get(), PasswordText.get(), Out);
  });
}

std::unique_ptr<TDDDatabase> TDDdbEngine::OpenDatabase(std::string_view Name, bool Exclusive, bool ReadOnly,
                                                       std::string_view Connect) {
  // TDDWorkspace::OpenDatabase uses the same helper, so the two differ only in which interface the
  // helper calls.
  return ddcall::OpenDatabase([this] { return DaoEngine(); }, Name, Exclusive, ReadOnly, Connect);
}

std::unique_ptr<TDDDatabase> TDDdbEngine::CreateDatabase(std::string_view Name, std::string_view Locale,
                                                         int32_t Options) {
  return ddcall::CreateDatabase([this] { return DaoEngine(); }, Name, Locale, Options);
}

void TDDdbEngine::BeginTrans() {
  // These are the engine-level transaction calls; each one only forwards and raises on a failed
  // HRESULT.
  ddcall::Call([this] { return DaoEngine()->BeginTrans(); });
}

void TDDdbEngine::CommitTrans() {
  ddcall::Call([this] { return DaoEngine()->CommitTrans(); });
}

void TDDdbEngine::Rollback() {
  ddcall::Call([this] { return DaoEngine()->Rollback(); });
}

// The workspace's own transaction calls, made on its dao::Workspace interface.
void TDDWorkspace::BeginTrans() {
  ddcall::Call([this] { return DaoWorkspace()->BeginTrans(); });
}

void TDDWorkspace::CommitTrans() {
  ddcall::Call([this] { return DaoWorkspace()->CommitTrans(); });
}

void TDDWorkspace::Close() {
  ddcall::Call([this] { return DaoWorkspace()->Close(); });
}

void TDDWorkspace::Rollback() {
  ddcall::Call([this] { return DaoWorkspace()->Rollback(); });
}

std::unique_ptr<TDDDatabase> TDDWorkspace::OpenDatabase(std::string_view Name, bool Exclusive, bool ReadOnly,
                                                        std::string_view Connect) {
  return ddcall::OpenDatabase([this] { return DaoWorkspace(); }, Name, Exclusive, ReadOnly, Connect);
}

std::unique_ptr<TDDDatabase> TDDWorkspace::CreateDatabase(std::string_view Name, std::string_view Locale,
                                                          int32_t Options) {
  return ddcall::CreateDatabase([this] { return DaoWorkspace(); }, Name, Locale, Options);
}

std::unique_ptr<TDDUser> TDDWorkspace::CreateUser(std::string_view Name, std::string_view PID,
                                                  std::string_view Password) {
  return ddcall::Create<TDDUser>([&](dao::User** Out) {
    // Unlike in CreateWorkspace, these go as VARIANTs, so each text ComArg makes a BSTR that is
    // freed after the call.
    ComArg NameArg(Name);
    ComArg PidArg(PID);
    ComArg PasswordArg(Password);
    return DaoWorkspace()->CreateUser(NameArg.get(), PidArg.get(), PasswordArg.get(), Out);
  });
}

std::unique_ptr<TDDGroup> TDDWorkspace::CreateGroup(std::string_view Name, std::string_view PID) {
  return ddcall::Create<TDDGroup>([&](dao::Group** Out) {
    ComArg NameArg(Name);
    ComArg PidArg(PID);
    return DaoWorkspace()->CreateGroup(NameArg.get(), PidArg.get(), Out);
  });
}
