#include "benchmark/CommandLine.h"

std::variant<TCommandLine, std::string> ParseCommandLine(std::span<const std::string_view> Arguments) {
  TCommandLine Result;
  bool OnlyHeadless = false;  // an option that only a headless run takes was given
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string_view Argument = Arguments[I];
    if (Argument == "--headless") {
      Result.Headless = true;
    } else if (Argument == "--records") {
      if (I + 1 == Arguments.size())
        return std::string("--records needs a value");
      Result.RecordsText = std::string(Arguments[++I]);
      OnlyHeadless = true;
    } else if (Argument == "--no-limit") {
      Result.NoLimit = true;
      OnlyHeadless = true;
    } else if (Argument == "--json") {
      Result.Json = true;
      OnlyHeadless = true;
    } else {
      return "unknown argument: " + std::string(Argument);
    }
  }
  if (OnlyHeadless && !Result.Headless)
    return std::string("--records, --no-limit and --json need --headless");
  return Result;
}
