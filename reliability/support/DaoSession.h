// OLE started for the thread, DAO's engine created through the class
// registry, and its default workspace: what every check of the engine
// starts from.
#pragma once

#include <string>

#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OleSession.h"

namespace reliability {

class DaoSession {
 public:
  DaoSession();
  DaoSession(const DaoSession&) = delete;
  DaoSession& operator=(const DaoSession&) = delete;
  ~DaoSession();

  dao::DBEngine& Engine() const { return *engine_.get(); }
  dao::Workspace& Workspace() const { return *workspace_.get(); }

  // Throw DaoCallError on failure.
  ComPtr<dao::Database> CreateDatabase(const std::string& path) const;
  ComPtr<dao::Database> OpenDatabase(const std::string& path, bool readOnly = false) const;

  // The same, giving the HRESULT instead.
  HRESULT TryCreateDatabase(const std::string& path, ComPtr<dao::Database>& database) const;
  HRESULT TryOpenDatabase(const std::string& path, bool readOnly, ComPtr<dao::Database>& database) const;

  // Check() with this session's engine for the description.
  void Check(HRESULT hr, const char* what) const;

 private:
  OleSession ole_;
  ComPtr<dao::DBEngine> engine_;
  ComPtr<dao::Workspace> workspace_;
};

}  // namespace reliability
