// One DAO property that the program has made (CreateProperty), so that it
// can be kept, appended to a Properties collection and freed. It has nothing
// beyond the shell of dao/DDObject.h.
#pragma once

#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

struct DAO_API TDDPropertyKind {
  static constexpr const char* Message = "Invalid Dao Property Interface.";
};

class DAO_API TDDProperty final : public TDDShell<dao::Property, TDDPropertyKind> {
 public:
  using TDDShell::TDDShell;

  dao::Property* DaoProperty() const { return Dao(); }
};
