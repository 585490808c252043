// What a run sees of the window: the count's text box, the Start button and
// the result list.
#pragma once

#include <string>
#include <string_view>

namespace rapalo {

// The count's text box takes at most this many characters.
inline constexpr int kNumRecsMaxLength = 6;

// One result line: the text the list shows, the stage's duration by the
// steady clock in milliseconds, and the figure of seconds that the text shows.
struct ResultLine {
  std::string text;
  double steadyMs = 0;
  double seconds = 0;
};

class RunSurface {
 public:
  virtual ~RunSurface() = default;
  virtual std::string NumRecsText() const = 0;
  virtual void SetNumRecsText(std::string_view text) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  virtual void AddLine(const ResultLine& line) = 0;
};

}  // namespace rapalo
