/*
 * Holds an OLE initialisation, a DAO DBEngine made through COM and the engine's first workspace,
 * through which every database is created or opened. The Try methods return the raw HRESULT for
 * callers that inspect it; CreateDatabase and OpenDatabase throw a DaoCallError instead, naming
 * the path and the engine's error text.
 */
#include "reliability/support/DaoSession.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "reliability/support/DaoCall.h"

namespace reliability {

DaoSession::DaoSession() {
  // OLE has to be initialised before CoCreateInstance can make the engine, so its result is
  // checked first.
  reliability::Check(ole_.Result(), "OleInitialize");
  void* created = nullptr;
  reliability::Check(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER,
                                      dao::InterfaceId<dao::DBEngine>::value, &created),
                     "creating DAO's engine");
  engine_ = ComPtr<dao::DBEngine>::Adopt(static_cast<dao::DBEngine*>(created));
  ComPtr<dao::Workspaces> workspaces;
  Check(engine_->get_Workspaces(workspaces.Out()), "DBEngine.Workspaces");
  // In DAO, Workspaces(0) is the default workspace.
  Check(workspaces->get_Item(OwnedVariant::I4(0).get(), workspace_.Out()), "Workspaces(0)");
}

DaoSession::~DaoSession() = default;

// Passing engine_ adds the description of Errors(0) to every error message.
void DaoSession::Check(HRESULT hr, const char* what) const { reliability::Check(hr, what, engine_.get()); }

HRESULT DaoSession::TryCreateDatabase(const std::string& path, ComPtr<dao::Database>& database) const {
  const OwnedBstr name(path);
  const OwnedBstr locale(dao::dbLangGeneral);
  return workspace_->CreateDatabase(name.get(), locale.get(), OwnedVariant::Omitted().get(), database.Out());
}

HRESULT DaoSession::TryOpenDatabase(const std::string& path, bool readOnly, ComPtr<dao::Database>& database) const {
  const OwnedBstr name(path);
  // The arguments are Options false (not exclusive), then ReadOnly, with Connect omitted.
  return workspace_->OpenDatabase(name.get(), OwnedVariant::Bool(false).get(), OwnedVariant::Bool(readOnly).get(),
                                  OwnedVariant::Omitted().get(), database.Out());
}

ComPtr<dao::Database> DaoSession::CreateDatabase(const std::string& path) const {
  ComPtr<dao::Database> database;
  Check(TryCreateDatabase(path, database), ("CreateDatabase " + path).c_str());
  return database;
}

ComPtr<dao::Database> DaoSession::OpenDatabase(const std::string& path, bool readOnly) const {
  ComPtr<dao::Database> database;
  Check(TryOpenDatabase(path, readOnly, database), ("OpenDatabase " + path).c_str());
  return database;
}

}  // namespace reliability
