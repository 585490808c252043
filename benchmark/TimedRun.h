// The speed test that a press of Start runs: it creates Tempix.MDB in the
// current directory, defines Table1, fills it with the given number of rows,
// walks it forwards and backwards, and hands one result line per stage, and
// one for the whole run, to a sink.
//
// Every DAO operation goes through the wrapper classes. The run is written
// once, over the engine's wrapper class, so that tests can drive it over
// recording stand-ins; the program runs it over TDDdbEngine (RunSpeedTest).
//
// Clean-up: every wrapper that the run makes is freed on every way out, in
// reverse order of creation (each stage frees its own wrappers before its
// figure is read). An exception ends the run where it happens and leaves
// the lines of the stages that finished before it.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "benchmark/StageClock.h"
#include "com/Variant.h"
#include "platform/dao/DaoConstants.h"
#include "platform/profiling/StageMark.h"

// <cstdio> defines EOF as a macro, which would hide the recordset's EOF.
#undef EOF

struct TResultLine {
  std::string Text;     // the line as listed, e.g. "Filled Tempix.MDB: 12"
  int32_t Seconds = 0;  // the whole seconds that the line shows
  double Milliseconds = 0.0;  // the same span on the steady clock
};

using TResultSink = std::function<void(const TResultLine&)>;

// The run over the real wrapper classes and DAO engine.
void RunSpeedTest(int32_t Records, const TResultSink& AddLine, TStageClock& Clock);

namespace timed_run {

inline constexpr std::string_view DatabaseName = "Tempix.MDB";
inline constexpr std::string_view TableName = "Table1";
inline constexpr std::string_view CounterFieldName = "IntField";
inline constexpr std::string_view TextFieldName = "TextField";
inline constexpr int32_t TextFieldSize = 30;
inline constexpr int32_t CounterFieldSize = 4;

inline constexpr std::string_view CreatedCaption = "Created Tempix.MDB: ";
inline constexpr std::string_view FilledCaption = "Filled Tempix.MDB: ";
inline constexpr std::string_view ForwardCaption = "Completed Forward Navigation Test: ";
inline constexpr std::string_view BackwardCaption = "Completed Backward Navigation Test: ";
inline constexpr std::string_view TotalCaption = "Total Time: ";

// Reads the clock and adds Caption with the whole seconds since Start.
void AddResultLine(const TResultSink& AddLine, TStageClock& Clock, std::string_view Caption,
                   const TClockReading& Start);

// "Entry #<Row>" written into a buffer; the view refers to the buffer and
// holds until the next For. Asked for the row after the one before, it
// counts that row's digits up in place instead of writing them anew.
class TEntryText {
 public:
  TEntryText() { Prefix.copy(FBuffer, Prefix.size()); }

  std::string_view For(int32_t Row) {
    if (Row <= 1 || Row - 1 != FRow || !CountUp()) Write(Row);
    FRow = Row;
    return {FBuffer, FLength};
  }

 private:
  static constexpr std::string_view Prefix = "Entry #";

  // Adds one to the digits after the prefix; false, with the digits left
  // as zeros, when they were all nines and the number grows a digit.
  bool CountUp() {
    char* Digit = FBuffer + FLength;
    while (*--Digit == '9')
      *Digit = '0';
    if (Digit < FBuffer + Prefix.size()) return false;
    ++*Digit;
    return true;
  }

  void Write(int32_t Row) {
    const auto Result = std::to_chars(FBuffer + Prefix.size(), FBuffer + sizeof FBuffer, Row);
    FLength = static_cast<std::size_t>(Result.ptr - FBuffer);
  }

  char FBuffer[32] = {};
  std::size_t FLength = Prefix.size();
  int32_t FRow = 0;  // the row whose text FBuffer holds; 0 before the first
};

// Table1 with its counter and its text field, appended to the database.
template <class TDatabase>
void DefineTable(TDatabase& Database) {
  const auto TableDef = Database.CreateTableDef(TableName, 0, "", "");
  const auto CounterField = TableDef->CreateField(CounterFieldName, dao::dbLong, CounterFieldSize);
  CounterField->SetAttributes(dao::dbAutoIncrField);
  const auto TextField = TableDef->CreateField(TextFieldName, dao::dbText, TextFieldSize);
  TableDef->Fields().Append(*CounterField);
  TableDef->Fields().Append(*TextField);
  Database.TableDefs().Append(*TableDef);
}  // frees the text field, the counter field and the table definition

// Rows "Entry #1" to "Entry #<Records>"; none when Records is 0 or less.
template <class TDatabase>
void FillTable(TDatabase& Database, int32_t Records) {
  const auto Recordset = Database.OpenRecordset(TableName, dao::dbOpenTable, 0);
  const Variant FieldName(TextFieldName);
  TEntryText Entry;
  Variant RowText;  // each row's text in turn, as program text
  for (int32_t Row = 1; Row <= Records; ++Row) {
    Recordset->AddNew();
    RowText.SetText(Entry.For(Row));
    Recordset->Fields().Item(FieldName)->SetValue(RowText);  // the field wrapper dies here
    Recordset->Update();
  }
  Recordset->Close();
}

template <class TDatabase>
void WalkForward(TDatabase& Database) {
  const auto Recordset = Database.OpenRecordset(TableName, dao::dbOpenTable, 0);
  while (!Recordset->EOF())
    Recordset->MoveNext();
  Recordset->Close();
}

template <class TDatabase>
void WalkBackward(TDatabase& Database) {
  const auto Recordset = Database.OpenRecordset(TableName, dao::dbOpenTable, 0);
  Recordset->MoveLast();
  while (!Recordset->BOF())
    Recordset->MovePrevious();
  Recordset->Close();
}

}  // namespace timed_run

template <class TEngine>
void RunSpeedTestWith(int32_t Records, const TResultSink& AddLine, TStageClock& Clock) {
  using namespace timed_run;
  TEngine Engine;
  const TClockReading TotalStart = Clock.Read();
  const auto Workspace = Engine.Workspaces().Item(Variant(int32_t{0}));  // the default one
  TClockReading StageStart = Clock.Read();
  const auto Database = Workspace->CreateDatabase(DatabaseName, dao::dbLangGeneral, dao::dbVersion30);
  DefineTable(*Database);
  AddResultLine(AddLine, Clock, CreatedCaption, StageStart);
  profiling::MarkStageEnd("define");
  StageStart = Clock.Read();
  FillTable(*Database, Records);
  AddResultLine(AddLine, Clock, FilledCaption, StageStart);
  profiling::MarkStageEnd("fill");
  StageStart = Clock.Read();
  WalkForward(*Database);
  AddResultLine(AddLine, Clock, ForwardCaption, StageStart);
  profiling::MarkStageEnd("forward");
  StageStart = Clock.Read();
  WalkBackward(*Database);
  AddResultLine(AddLine, Clock, BackwardCaption, StageStart);
  profiling::MarkStageEnd("backward");
  AddResultLine(AddLine, Clock, TotalCaption, TotalStart);
  profiling::MarkStageEnd("total");
}  // frees the database, the workspace and the engine
