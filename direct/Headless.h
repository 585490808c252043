// Running the test without a window: rapalo --headless [--records TEXT]
// [--json] [--no-limit] (see CommandLine.h).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "direct/CommandLine.h"
#include "direct/RunClock.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo {

struct HeadlessOptions {
  std::string records{kDefaultRecords};  // typed into the count's text box
  bool json = false;                     // one JSON object instead of the lines
  bool noLimit = false;                  // the count as given: no clamping, no box limit
};

// Runs the test and prints its result: the lines one per line as the run adds
// them, or with json one line with the report that Tempix prints too:
//   {"lines":[{"milliseconds":M,"seconds":S,"text":T},...],"noLimit":B,"records":N}
// one entry per listed line: T the line's text, S the seconds with fractions
// that it shows (from the clock of seconds since midnight), M the same span
// in milliseconds by the steady clock; N the records written; B noLimit.
// On a run-time error the report goes to err on one line and the result is 1;
// otherwise 0.
int RunHeadless(const HeadlessOptions& options, const std::function<dao::DBEngine&()>& engine,
                RunClock& clock, std::ostream& out, std::ostream& err);

}  // namespace rapalo
