// The DAO engine and its workspaces: where the wrapper starts. Constructing a
// TDDdbEngine creates DAO's engine object; every other DAO object is reached
// from it. The conventions of dao/DDObject.h hold for every member.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "com/InterfaceWrapper.h"
#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

class TDDDatabase;
class TDDUser;
class TDDGroup;

struct DAO_API TDDdbEngineKind {
  static constexpr const char* Message = "Invalid Dao Engine Interface.";
};
struct DAO_API TDDWorkspaceKind {
  static constexpr const char* Message = "Invalid Dao Workspace Interface.";
};

class DAO_API TDDdbEngine final : public TDDShell<dao::DBEngine, TDDdbEngineKind> {
 public:
  // Creates DAO's engine object from its class; EComException when the
  // class is not registered or refuses the interface.
  TDDdbEngine();
  // Wraps an engine that the caller already holds (tests); the wrapper owns
  // Handle from now on.
  explicit TDDdbEngine(std::unique_ptr<TInterfaceWrapper> Handle) noexcept;
  ~TDDdbEngine() override;

  dao::DBEngine* DaoEngine() const { return Dao(); }

  TDDWorkspaces& Workspaces();

  // Sends DAO's free-locks action (1) when FreeLocks is true, else 0.
  void Idle(bool FreeLocks);
  void CompactDatabase(std::string_view SrcName, std::string_view DstName, std::string_view DstConnect, int32_t Options,
                       std::string_view SrcConnect);
  void RepairDatabase(std::string_view Name);
  void RegisterDatabase(std::string_view Dsn, std::string_view Driver, bool Silent, std::string_view Attributes);
  std::unique_ptr<TDDWorkspace> CreateWorkspace(std::string_view Name, std::string_view UserName,
                                                std::string_view Password);
  std::unique_ptr<TDDDatabase> OpenDatabase(std::string_view Name, bool Exclusive, bool ReadOnly,
                                            std::string_view Connect);
  std::unique_ptr<TDDDatabase> CreateDatabase(std::string_view Name, std::string_view Locale, int32_t Options);
  void BeginTrans();
  void CommitTrans();
  void Rollback();

 private:
  std::unique_ptr<TDDWorkspaces> FWorkspaces;
};

class DAO_API TDDWorkspace final : public TDDShell<dao::Workspace, TDDWorkspaceKind> {
 public:
  using TDDShell::TDDShell;

  dao::Workspace* DaoWorkspace() const { return Dao(); }

  void BeginTrans();
  void CommitTrans();
  // Changes DAO's state only: the wrapper, its handle and caches stay.
  void Close();
  void Rollback();
  std::unique_ptr<TDDDatabase> OpenDatabase(std::string_view Name, bool Exclusive, bool ReadOnly,
                                            std::string_view Connect);
  std::unique_ptr<TDDDatabase> CreateDatabase(std::string_view Name, std::string_view Locale, int32_t Options);
  std::unique_ptr<TDDUser> CreateUser(std::string_view Name, std::string_view PID, std::string_view Password);
  std::unique_ptr<TDDGroup> CreateGroup(std::string_view Name, std::string_view PID);
};
