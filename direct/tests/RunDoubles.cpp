/*
 * Builds what the tests hand to the recording fake: the expected "Entry # n" rows, EOF and BOF
 * answers shaped like a table of a given size, a scripted DAO failure together with the Errors
 * that describe it, and the rows recovered from the transcript by pairing each AddNew with its
 * TextField put and the Update that follows.
 */
#include "direct/tests/RunDoubles.h"

#include <optional>

namespace rapalo::testing {

using dao::testing::FakeValue;

std::vector<std::string> EntryRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back("Entry # " + std::to_string(i));
  return rows;
}

void ScriptTable(FakeWorld& world, int rows) {
  // not yet, then true for good
  std::vector<FakeValue> eof(static_cast<std::size_t>(rows), FakeValue(VARIANT_FALSE));
  eof.emplace_back(VARIANT_TRUE);
  // For rows 3, EOF answers false three times, then true, since the forward walk tests before each
  // move; BOF answers false twice, then true, one fewer, since the backward walk moves before it
  // tests. For 0 or 1 rows, BOF answers true at once.
  std::vector<FakeValue> bof(static_cast<std::size_t>(rows > 1 ? rows - 1 : 0), FakeValue(VARIANT_FALSE));
  bof.emplace_back(VARIANT_TRUE);
  world.Returns("Recordset.get_EOF", std::move(eof));
  world.Returns("Recordset.get_BOF", std::move(bof));
}

void ScriptErrors(FakeWorld& world, unsigned number, const std::string& description) {
  // Count is 1 for any nonzero number; for 0 the Errors collection is left with no item to
  // describe.
  world.Returns("Errors.get_Count", {number == 0 ? 0 : 1});
  if (number == 0) return;
  world.Returns("Error.get_Number", {static_cast<int64_t>(number)});
  world.Returns("Error.get_Description", {description});
}

void FailWithDaoError(FakeWorld& world, std::string target, dao::ErrorNumber number, const std::string& description) {
  world.FailNext(std::move(target), dao::DaoHResult(number));
  ScriptErrors(world, number, description);
}

std::vector<std::string> RowsWritten(const FakeWorld& world) {
  constexpr std::string_view kPut = R"(.put_Collect(VT_BSTR "TextField", VT_BSTR ")";
  constexpr std::string_view kEnd = R"("))";
  std::vector<std::string> rows;
  std::optional<std::string> adding;  // the row between AddNew and Update
  for (const std::string& line : world.Lines()) {
    if (line.ends_with(".AddNew()")) {
      adding.emplace();
    } else if (const auto at = line.find(kPut); at != std::string::npos && adding && line.ends_with(kEnd)) {
      const std::size_t from = at + kPut.size();
      adding = line.substr(from, line.size() - kEnd.size() - from);
    } else if (line.ends_with(".Update()") && adding) {
      rows.push_back(std::move(*adding));
      adding.reset();
    }
  }
  return rows;
}

}  // namespace rapalo::testing
