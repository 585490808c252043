// What is alive in the process: engine objects, BSTRs and SAFEARRAYs. At the
// end of a check that released everything it made, all three are as before.
#pragma once

#include <string>

namespace reliability {

struct LiveCounts {
  long engineObjects = 0;  // 0 while the engine is not loaded
  long bstrs = 0;
  long safeArrays = 0;

  static LiveCounts Now();
  bool operator==(const LiveCounts&) const = default;
  std::string Describe() const;
};

}  // namespace reliability
