/*
 * Builds run-time errors whose what() text is one line, while Report() puts the number and
 * description on two. The two helpers make the platform's errors 6 and 7.
 */
#include "direct/RunError.h"

#include <utility>

namespace rapalo {

RunError::RunError(std::string number, std::string description)
    : std::runtime_error("Run-time error '" + number + "': " + description),
      number_(std::move(number)),
      description_(std::move(description)) {}

std::string RunError::Report() const { return "Run-time error '" + number_ + "':\n" + description_; }

RunError OverflowError() { return RunError("6", "Overflow"); }
RunError OutOfMemoryError() { return RunError("7", "Out of memory"); }

}  // namespace rapalo
