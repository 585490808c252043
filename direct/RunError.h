// An untrapped run-time error: what the form platform's default handling
// reports before it ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace rapalo {

class RunError : public std::runtime_error {
 public:
  // number: the error's number as the report shows it ("3204", or
  // "-2147221164 (80040154)" for a failure that is not DAO's own).
  RunError(std::string number, std::string description);

  const std::string& Number() const { return number_; }
  const std::string& Description() const { return description_; }
  // The report on two lines: "Run-time error '3204':" and the description.
  std::string Report() const;

 private:
  std::string number_;
  std::string description_;
};

// The platform's own errors that a run can meet.
RunError OverflowError();     // 6: a count beyond the loop counter's range
RunError OutOfMemoryError();  // 7

}  // namespace rapalo
