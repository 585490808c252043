// The program's command line. Without arguments it opens its window;
//   tempix --headless [--records TEXT] [--no-limit] [--json]
// runs the speed test once without a window.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

struct TCommandLine {
  bool Headless = false;
  // Typed into the spin edit as it stands, so its rules apply.
  std::string RecordsText = "10000";
  // Takes the number of records as given instead of through the spin edit.
  bool NoLimit = false;
  // One JSON object instead of the listed lines.
  bool Json = false;
};

// The arguments after the program's name; a message when they are not usable.
std::variant<TCommandLine, std::string> ParseCommandLine(std::span<const std::string_view> Arguments);

inline constexpr std::string_view CommandLineUsage =
    "usage: tempix [--headless [--records TEXT] [--no-limit] [--json]]";
