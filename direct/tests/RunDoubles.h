// A clock that gives readings from a list, and a surface that writes what the
// run does to it into a transcript.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "direct/RunClock.h"
#include "direct/RunSurface.h"

namespace rapalo::testing {

// Each reading's steady clock stands at the Timer value's seconds, so a
// stage's milliseconds follow from the list. Past its end the list repeats
// its last value.
class ListClock final : public RunClock {
 public:
  explicit ListClock(std::vector<float> timers = {45000.0f}) : timers_(std::move(timers)) {}

  ClockReading Read() override {
    const float timer = timers_[next_ < timers_.size() ? next_++ : timers_.size() - 1];
    const std::chrono::duration<double> since(static_cast<double>(timer));
    return {timer, std::chrono::steady_clock::time_point(
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(since))};
  }

 private:
  std::vector<float> timers_;
  std::size_t next_ = 0;
};

class RecordingSurface final : public RunSurface {
 public:
  RecordingSurface(std::string text, std::vector<std::string>& transcript)
      : text_(std::move(text)), transcript_(transcript) {}

  std::string NumRecsText() const override { return text_; }
  void SetNumRecsText(std::string_view text) override {
    text_ = text;
    transcript_.push_back("[text] " + text_);
  }
  void SetStartEnabled(bool enabled) override {
    startEnabled_ = enabled;
    transcript_.push_back(enabled ? "[start] on" : "[start] off");
  }
  void AddLine(const ResultLine& line) override {
    lines_.push_back(line);
    transcript_.push_back("[line] " + line.text);
  }

  bool StartEnabled() const { return startEnabled_; }
  const std::vector<ResultLine>& Lines() const { return lines_; }

 private:
  std::string text_;
  std::vector<std::string>& transcript_;
  bool startEnabled_ = true;
  std::vector<ResultLine> lines_;
};

// "Entry # 1" .. "Entry # count": the rows a run of count rows writes.
inline std::vector<std::string> EntryRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back("Entry # " + std::to_string(i));
  return rows;
}

}  // namespace rapalo::testing
