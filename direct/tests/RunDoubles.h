// The run's doubles: a clock that gives readings from a list, a surface that
// writes what the run does to it among the DAO calls of the recording fake
// (platform/dao/testing), and the scripts that make the fake answer like a
// table of rows and fail like DAO.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "direct/RunClock.h"
#include "direct/RunSurface.h"
#include "platform/dao/DaoErrors.h"
#include "platform/dao/testing/FakeWorld.h"

namespace rapalo::testing {

using dao::testing::FakeWorld;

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

// Writes "[text] ...", "[start] on/off" and "[line] ..." into the world's
// transcript, between the calls that the run makes.
class RecordingSurface final : public RunSurface {
 public:
  RecordingSurface(std::string text, FakeWorld& world) : text_(std::move(text)), world_(world) {}

  std::string NumRecsText() const override { return text_; }
  void SetNumRecsText(std::string_view text) override {
    text_ = text;
    world_.Write("[text] " + text_);
  }
  void SetStartEnabled(bool enabled) override {
    startEnabled_ = enabled;
    world_.Write(enabled ? "[start] on" : "[start] off");
  }
  void AddLine(const ResultLine& line) override {
    lines_.push_back(line);
    world_.Write("[line] " + line.text);
  }

  bool StartEnabled() const { return startEnabled_; }
  const std::vector<ResultLine>& Lines() const { return lines_; }

 private:
  std::string text_;
  FakeWorld& world_;
  bool startEnabled_ = true;
  std::vector<ResultLine> lines_;
};

// "Entry # 1" .. "Entry # count": the rows a run of count rows writes.
std::vector<std::string> EntryRows(int count);

// Table1 holds rows rows when the run walks it: the forward walk's EOF turns
// true after rows moves, the backward walk's BOF after rows moves from the
// last row. Recordset.get_EOF and get_BOF answer nothing else, so a run must
// have this script before it walks.
void ScriptTable(FakeWorld& world, int rows);

// DBEngine.Errors holds one error of this number and description; none for
// number 0.
void ScriptErrors(FakeWorld& world, unsigned number, const std::string& description);

// The next call of target ("Kind.member") fails with DAO error number, which
// DBEngine.Errors then describes.
void FailWithDaoError(FakeWorld& world, std::string target, dao::ErrorNumber number, const std::string& description);

// The TextField of each row that the transcript shows added: AddNew, the
// field's value put, then Update, each succeeding.
std::vector<std::string> RowsWritten(const FakeWorld& world);

}  // namespace rapalo::testing
