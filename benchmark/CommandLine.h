// The program's command line, read before anything else starts:
//   tempix [--records TEXT]                        the window
//   tempix --headless [--records TEXT] [--json] [--no-limit]
//   tempix --help
// Rapalo reads the same flags with the same meaning and the same messages.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

struct TCommandLine {
  // Print the help text and exit; the other fields are not read.
  bool Help = false;
  bool Headless = false;
  // As given with --records: typed into the spin edit, so its rules apply,
  // in the window as in a headless run.
  std::optional<std::string> RecordsText;
  // Takes the number of records as given instead of through the spin edit.
  bool NoLimit = false;
  // One JSON object instead of the listed lines.
  bool Json = false;

  // What a headless run types into the spin edit.
  std::string HeadlessRecordsText() const;
};

// The records text of a headless run without --records.
inline constexpr std::string_view DefaultRecordsText = "10000";

// The arguments after the program's name; a message when they are not usable.
// An argument that begins with '-' (other than a negative number) is a flag
// and never taken as a value. --help anywhere asks for the help text.
std::variant<TCommandLine, std::string> ParseCommandLine(std::span<const std::string_view> Arguments);

// Printed after the message about unusable arguments.
inline constexpr std::string_view CommandLineUsage =
    "usage: tempix [--records TEXT] [--headless [--json] [--no-limit]]\n"
    "       tempix --help";

// Printed for --help.
inline constexpr std::string_view CommandLineHelp =
    "usage: tempix [--records TEXT] [--headless [--json] [--no-limit]]\n"
    "       tempix --help\n"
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
