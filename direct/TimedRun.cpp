/*
 * Runs the speed test as four timed stages and then a total: create the database and define
 * Table1, fill it row by row, walk forward to EOF, and walk backward to BOF. Every DAO call's
 * HRESULT passes through DaoCheck, which throws a RunError on failure. Each COM reference sits in
 * a ComPtr, so it is released as the stack unwinds. A stage reads the clock before it starts, and
 * AddStageLine reads it again after, adding one ResultLine with the Timer figure and the
 * steady-clock milliseconds. The fill keeps one RowText, so each following row rewrites only the
 * digits that change.
 */
#include "direct/TimedRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/ole/ComPtr.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "direct/DaoFailure.h"
#include "direct/RunError.h"
#include "direct/Str.h"
#include "direct/Timer.h"
#include "direct/Val.h"
#include "platform/dao/DaoConstants.h"
#include "platform/profiling/StageMark.h"

namespace rapalo {
namespace {

constexpr const char* kTable = "Table1";
constexpr const char* kIntField = "IntField";
constexpr const char* kTextField = "TextField";
constexpr std::string_view kEntryPrefix = "Entry #";

// The line for a stage that began at start: its message and the figure.
void AddStageLine(RunSurface& surface, RunClock& clock, const char* message, const ClockReading& start) {
  const ClockReading end = clock.Read();
  // The figure comes from the float Timer, so it has coarse steps and relies on SecondsBetween
  // across midnight; the steady span travels alongside as the exact measure.
  const double figure = SecondsBetween(start.timer, end.timer);
  const std::chrono::duration<double, std::milli> steady = end.steady - start.steady;
  // Str's leading blank follows the message, so "Total Time: " with 1.5 reads "Total Time:  1.5"
  // with two spaces.
  surface.AddLine({message + Str(figure), steady.count(), figure});
}

void ClampCount(RunSurface& surface) {
  // Val is read again after the first rewrite, so the raised text is also checked against the
  // maximum; e.g. "50" and "abc" (Val 0) become "1000", and "250000" becomes "100000". FillTable
  // later reads this rewritten text.
  if (Val(surface.NumRecsText()) < kMinimumRecords) surface.SetNumRecsText(std::to_string(kMinimumRecords));
  if (Val(surface.NumRecsText()) > kMaximumRecords) surface.SetNumRecsText(std::to_string(kMaximumRecords));
}

ComPtr<dao::Recordset> OpenTable(dao::Database& database, const DaoCheck& check) {
  const OwnedBstr name(kTable);
  const auto type = OwnedVariant::I2(dao::dbOpenTable);
  const auto options = OwnedVariant::I2(0);
  ComPtr<dao::Recordset> recordset;
  check(database.OpenRecordset(name.get(), type.get(), options.get(), recordset.Out()));
  return recordset;
}

ComPtr<dao::Field> CreateField(dao::TableDef& table, const char* name, SHORT type, const DaoCheck& check) {
  const auto nameArg = OwnedVariant::Text(name);
  const auto typeArg = OwnedVariant::I2(type);
  // The size is left out here; DefineTable sets the text field's size afterwards with put_Size.
  const auto size = OwnedVariant::Omitted();
  ComPtr<dao::Field> field;
  check(table.CreateField(nameArg.get(), typeArg.get(), size.get(), field.Out()));
  return field;
}

ComPtr<dao::Database> CreateDatabase(dao::Workspace& workspace, const DaoCheck& check) {
  const OwnedBstr name(kDatabaseFile);
  const OwnedBstr locale(dao::dbLangGeneral);
  const auto option = OwnedVariant::I2(static_cast<SHORT>(dao::dbVersion30));
  ComPtr<dao::Database> database;
  check(workspace.CreateDatabase(name.get(), locale.get(), option.get(), database.Out()));
  return database;
}

void DefineTable(dao::Database& database, const DaoCheck& check) {
  ComPtr<dao::TableDef> table;
  {
    const auto name = OwnedVariant::Text(kTable);
    const auto omitted = OwnedVariant::Omitted();
    check(database.CreateTableDef(name.get(), omitted.get(), omitted.get(), omitted.get(), table.Out()));
  }
  ComPtr<dao::Field> intField = CreateField(*table.get(), kIntField, dao::dbLong, check);
  check(intField->put_Attributes(dao::dbAutoIncrField));
  ComPtr<dao::Field> textField = CreateField(*table.get(), kTextField, dao::dbText, check);
  check(textField->put_Size(30));

  // The fields are appended to the TableDef first, and only then is the TableDef appended to the
  // database's TableDefs, so the table is saved with both fields.
  ComPtr<dao::Fields> fields;
  check(table->get_Fields(fields.Out()));
  check(fields->Append(intField.get()));
  check(fields->Append(textField.get()));
  ComPtr<dao::TableDefs> tables;
  check(database.get_TableDefs(tables.Out()));
  check(tables->Append(table.get()));
}

// The row's text, "Entry #" & Str(i), in one BSTR rewritten row after row
// where it stands; the Variant lends it to the call. Asked for the row after
// the one before, it counts that row's digits up in the BSTR instead of
// writing them anew.
class RowText {
 public:
  RowText() { std::copy(kEntryPrefix.begin(), kEntryPrefix.end(), text_); }
  const VARIANT& For(std::int64_t row) {
    // Writes the text in full for the first row, for any row that does not follow the last one,
    // and when CountUp runs out of digits. E.g. after row 99, CountUp turns "99" into "00" and
    // returns false, so Write makes "Entry # 100".
    if (row_ <= 0 || row != row_ + 1 || !CountUp()) Write(row);
    // Recorded on both paths, so the next call can tell whether it asks for the following row.
    row_ = row;
    return value_;
  }

 private:
  void Write(std::int64_t row) {
    // WriteStr puts Str's blank first, so row 1 gives "Entry # 1".
    length_ = kEntryPrefix.size() + WriteStr(static_cast<double>(row), text_ + kEntryPrefix.size());
    bstr_.Assign(std::u16string_view(text_, length_));
    // value_ only points at bstr_'s string; ownership stays with bstr_.
    value_.vt = VT_BSTR;
    value_.bstrVal = bstr_.get();
  }
  // One more on the digits of a positive row (after Str's leading blank);
  // false when they were all nines and the number grows a digit.
  bool CountUp() {
    const BSTR text = bstr_.get();
    // Works in place from the last digit down to just past the blank after the prefix, so the
    // blank is never touched; e.g. "Entry # 129" becomes "Entry # 130" with the length unchanged.
    for (std::size_t at = length_; at-- > kEntryPrefix.size() + 1;) {
      if (text[at] != u'9') {
        ++text[at];
        return true;
      }
      // A nine becomes zero and the carry moves one digit to the left.
      text[at] = u'0';
    }
    // Every digit is now zero; the caller's Write replaces them with the longer number.
    return false;
  }

  // Has room for the prefix plus Str's longest output.
  char16_t text_[kEntryPrefix.size() + kStrMaxLength];
  std::size_t length_ = 0;
  std::int64_t row_ = 0;  // the row whose text the BSTR holds; 0 before the first
  OwnedBstr bstr_;
  // Zero-initialised, so it stays VT_EMPTY until the first Write.
  VARIANT value_{};
};

void FillTable(dao::Database& database, double count, const DaoCheck& check) {
  ComPtr<dao::Recordset> recordset = OpenTable(database, check);
  // An Overflow throw here happens before any row is added, and the open recordset is still
  // released.
  const std::int64_t rows = RowsForCount(count);
  const auto key = OwnedVariant::Text(kTextField);
  RowText text;
  for (std::int64_t i = 1; i <= rows; ++i) {
    check(recordset->AddNew());
    // Rows are asked for as 1, 2, 3 and so on, so after the first row each text comes from
    // CountUp; IntField fills itself by auto-increment.
    check(recordset->put_Collect(key.get(), text.For(i)));
    check(recordset->Update());
  }
  check(recordset->Close());
}

void WalkForward(dao::Database& database, const DaoCheck& check) {
  ComPtr<dao::Recordset> recordset = OpenTable(database, check);
  // EOF is tested before the first MoveNext, so an empty table makes no move.
  VARIANT_BOOL eof = VARIANT_FALSE;
  check(recordset->get_EOF(&eof));
  while (eof == VARIANT_FALSE) {
    check(recordset->MoveNext());
    check(recordset->get_EOF(&eof));
  }
  check(recordset->Close());
}

// Moves before it tests BOF, so the first MovePrevious comes straight after
// MoveLast.
void WalkBackward(dao::Database& database, const DaoCheck& check) {
  ComPtr<dao::Recordset> recordset = OpenTable(database, check);
  check(recordset->MoveLast());
  VARIANT_BOOL bof = VARIANT_FALSE;
  do {
    check(recordset->MovePrevious());
    check(recordset->get_BOF(&bof));
  } while (bof == VARIANT_FALSE);
  check(recordset->Close());
}

}  // namespace

std::int64_t RowsForCount(double count) {
  // The negated test also rejects NaN, because every comparison with NaN is false; e.g. 2147483648
  // throws, while 2147483647.9 gives 2147483647.
  if (!(count < 2147483648.0)) throw OverflowError();
  // A count below 1, negatives included, gives 0 rows; 2500.7 gives 2500.
  return count < 1 ? 0 : static_cast<std::int64_t>(std::floor(count));
}

void RunSpeedTest(dao::DBEngine& engine, RunSurface& surface, RunClock& clock, CountRule rule) {
  if (rule == CountRule::Clamped) ClampCount(surface);
  // Start is turned back on only after every stage has succeeded, so a thrown error leaves it
  // disabled.
  surface.SetStartEnabled(false);
  // Read before the workspace is fetched, so the total also covers that and the time between
  // stages.
  const ClockReading runStart = clock.Read();
  const DaoCheck check(engine);

  ComPtr<dao::Workspace> workspace;
  {
    ComPtr<dao::Workspaces> workspaces;
    check(engine.get_Workspaces(workspaces.Out()));
    const auto first = OwnedVariant::I2(0);
    // Item 0 is the engine's first workspace, which holds the new database.
    check(workspaces->get_Item(first.get(), workspace.Out()));
  }

  ClockReading stageStart = clock.Read();
  ComPtr<dao::Database> database = CreateDatabase(*workspace.get(), check);
  DefineTable(*database.get(), check);
  AddStageLine(surface, clock, "Created Rapalo.MDB - ", stageStart);
  profiling::MarkStageEnd("define");

  stageStart = clock.Read();
  // The count is read from the text box here, after any clamping.
  FillTable(*database.get(), Val(surface.NumRecsText()), check);
  AddStageLine(surface, clock, "Filled Rapalo.MDB With Data - ", stageStart);
  profiling::MarkStageEnd("fill");

  stageStart = clock.Read();
  WalkForward(*database.get(), check);
  AddStageLine(surface, clock, "Navigated Forward Through Rapalo.MDB - ", stageStart);
  profiling::MarkStageEnd("forward");

  stageStart = clock.Read();
  WalkBackward(*database.get(), check);
  AddStageLine(surface, clock, "Navigated Backward Through Rapalo.MDB - ", stageStart);
  profiling::MarkStageEnd("backward");

  // Re-enabled before the total is taken, so the total includes this call.
  surface.SetStartEnabled(true);
  AddStageLine(surface, clock, "Total Time: ", runStart);
  profiling::MarkStageEnd("total");
}

}  // namespace rapalo
