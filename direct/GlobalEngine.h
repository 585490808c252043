// DAO's global engine object: created through the class registry on first
// use and kept for the life of the program.
#pragma once

#include "platform/ole/ComPtr.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo {

class GlobalEngine {
 public:
  // The engine; creates it on the first call. Throws the RunError of a
  // failed creation (for instance "class not registered").
  dao::DBEngine& Get();

 private:
  ComPtr<dao::DBEngine> engine_;
};

}  // namespace rapalo
