// Running the test without a window: rapalo --headless [--records TEXT]
// [--json] [--no-limit].
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "direct/RunClock.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo {

struct HeadlessOptions {
  std::string records = "0";  // typed into the count's text box
  bool json = false;          // one JSON object instead of the lines
  bool noLimit = false;       // the count as given: no clamping, no box limit
};

// True when the arguments (program name first) ask for a headless run.
bool WantsHeadless(const std::vector<std::string>& args);

// The options of a headless command line (program name first), or nothing
// with the reason in *error.
std::optional<HeadlessOptions> ParseHeadless(const std::vector<std::string>& args, std::string* error);

// Runs the test and prints its result: the lines one per line as the run adds
// them, or with json
// {"records":N,"limited":true|false,"lines":[{"text":...,"ms":...},...]}.
// On a run-time error the report goes to err on one line and the result is 1;
// otherwise 0.
int RunHeadless(const HeadlessOptions& options, const std::function<dao::DBEngine&()>& engine,
                RunClock& clock, std::ostream& out, std::ostream& err);

}  // namespace rapalo
