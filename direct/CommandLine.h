// Rapalo's command line, read before anything else starts:
//   rapalo [--records TEXT]                        the window
//   rapalo --headless [--records TEXT] [--json] [--no-limit]
//   rapalo --help
// Tempix reads the same flags with the same meaning and the same messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rapalo {

struct CommandLine {
  bool help = false;  // print the help text and exit; nothing else is read
  bool headless = false;
  // As given with --records: typed into the count's text box, so its rules
  // apply, in the window as in a headless run.
  std::optional<std::string> records;
  bool json = false;     // one JSON object instead of the lines
  bool noLimit = false;  // the count as given: no clamping, no box limit

  // What a headless run types into the count.
  std::string HeadlessRecords() const;
};

// The count of a headless run without --records.
inline constexpr std::string_view kDefaultRecords = "10000";

// The arguments after the program's name, or nothing with the reason in
// *error. An argument that begins with '-' (other than a negative number) is
// a flag and never taken as a value. --help anywhere asks for the help text.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);

// Printed after the reason why the arguments cannot be used.
inline constexpr std::string_view kUsage =
    "usage: rapalo [--records TEXT] [--headless [--json] [--no-limit]]\n"
    "       rapalo --help";

// Printed for --help.
inline constexpr std::string_view kHelp =
    "usage: rapalo [--records TEXT] [--headless [--json] [--no-limit]]\n"
    "       rapalo --help\n"
    "Without --headless, opens the window.\n"
    "  --records TEXT  the number of records, typed into the window's count as a\n"
    "                  user types it (the count keeps within 1000 to 100000);\n"
    "                  a headless run without it uses 10000\n"
    "  --headless      runs the test once in the current folder without a window,\n"
    "                  prints its five lines and exits: 0 after a run, 1 after a\n"
    "                  failed one, whose error goes to standard error\n"
    "  --json          prints one JSON object instead of the lines\n"
    "  --no-limit      takes --records as given: a whole number from 0 to 2147483647\n"
    "  --help          prints this text\n"
    "Arguments that cannot be used end the program with status 2.\n";

}  // namespace rapalo
