// A headless run: the window's own run, without showing the window. The
// records text is typed into the spin edit, which then loses the focus, and
// Start is pressed. The listed lines, or one JSON object, go to Out; the
// message of a failure goes to Err. Needs a QApplication.
//
// The JSON object, on one line, is the report that Rapalo prints too:
//   {"lines":[{"milliseconds":M,"seconds":S,"text":T},...],"noLimit":B,"records":N}
// one entry per listed line: T the line's text, S the whole seconds that it
// shows (from the tick count), M the same span in milliseconds by the
// steady clock; N the records written; B whether --no-limit was given.
#pragma once

#include <iosfwd>

#include "benchmark/CommandLine.h"

// 0 after a run that ended normally, 1 after a failed one, 2 when the
// number of records is no number although --no-limit asks for it as given.
int RunHeadless(const TCommandLine& Options, std::ostream& Out, std::ostream& Err);
