// A headless run: the window's own run, without showing the window. The
// records text is typed into the spin edit, which then loses the focus, and
// Start is pressed. The listed lines, or one JSON object, go to Out; the
// message of a failure goes to Err. Needs a QApplication.
#pragma once

#include <iosfwd>

#include "benchmark/CommandLine.h"

// 0 after a run that ended normally, 1 after a failed one, 2 when the
// number of records is no number although --no-limit asks for it as given.
int RunHeadless(const TCommandLine& Options, std::ostream& Out, std::ostream& Err);
