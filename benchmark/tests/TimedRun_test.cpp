// The run over recording stand-ins for the wrapper classes: the calls it
// makes and their arguments, the clean-up on every way out, and the figures.
#include "benchmark/TimedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the stand-ins of one test saw and how they behave.
struct TFakeDao {
  std::vector<std::string> Calls;  // each call and each freed wrapper, in order
  std::string FailOn;              // the call that begins with this text fails...
  int FailOccurrence = 1;          // ...the n-th time it is made
  // Counts only the calls that match FailOn, because the && in Call short-circuits first.
  int Seen = 0;
  // Made and Freed are counted by every wrapper's constructor and destructor; equal totals mean
  // each wrapper was freed exactly once.
  int Made = 0;
  int Freed = 0;
  // Field wrappers alive at this moment.
  int LiveFields = 0;
  int Rows = 0;  // rows of Table1
};

TFakeDao* Fake = nullptr;

// For example, with FailOn set to "Update" and FailOccurrence set to 3, the first two Update calls
// are recorded plainly, and the third is recorded as "Update -> fails" and throws.
void Call(std::string Line) {
  const bool Fails = !Fake->FailOn.empty() && Line.starts_with(Fake->FailOn) &&
                     ++Fake->Seen == Fake->FailOccurrence;
  Fake->Calls.push_back(std::move(Line) + (Fails ? " -> fails" : ""));
  if (Fails)
    throw std::runtime_error("injected failure");
}

std::string Describe(const Variant& Value) {
  if (Value.IsText())
    return "'" + Value.Text() + "'";
  if (Value.VarType() == VT_I4)
    return "I4 " + std::to_string(Value.Raw().lVal);
  return "vt " + std::to_string(Value.VarType());
}

class TFakeWrapper {
 public:
  explicit TFakeWrapper(std::string Name) : FName(std::move(Name)) { ++Fake->Made; }
  // The release is recorded in Calls, so the trace shows the order in which wrappers are freed.
  virtual ~TFakeWrapper() {
    ++Fake->Freed;
    Fake->Calls.push_back("free " + FName);
  }
  TFakeWrapper(const TFakeWrapper&) = delete;
  TFakeWrapper& operator=(const TFakeWrapper&) = delete;
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

class TFakeField final : public TFakeWrapper {
 public:
  explicit TFakeField(std::string Name) : TFakeWrapper(std::move(Name)) { ++Fake->LiveFields; }
  ~TFakeField() override { --Fake->LiveFields; }
  void SetAttributes(int32_t Attributes) { Call(Name() + ".SetAttributes " + std::to_string(Attributes)); }
  void SetValue(const Variant& Value) { Call(Name() + ".SetValue " + Describe(Value)); }
};

class TFakeFields {
 public:
  explicit TFakeFields(std::string Owner) : FOwner(std::move(Owner)) {}
  void Append(TFakeField& Field) { Call(FOwner + ".Fields.Append " + Field.Name()); }
  // Each lookup makes a new field wrapper named after its owner and the index text, and the run
  // must free each of these.
  std::unique_ptr<TFakeField> Item(const Variant& Index) {
    Call(FOwner + ".Fields.Item " + Describe(Index));
    return std::make_unique<TFakeField>(FOwner + "." + Index.Text());
  }

 private:
  std::string FOwner;
};

class TFakeTableDef final : public TFakeWrapper {
 public:
  using TFakeWrapper::TFakeWrapper;
  TFakeFields& Fields() { return FFields; }
  std::unique_ptr<TFakeField> CreateField(std::string_view FieldName, int32_t Type, int32_t Size) {
    Call(Name() + ".CreateField " + std::string(FieldName) + " " + std::to_string(Type) + " " +
         std::to_string(Size));
    return std::make_unique<TFakeField>(std::string(FieldName));
  }

 private:
  // Name() is valid here because the base class, which holds the name, is constructed before this
  // member.
  TFakeFields FFields{Name()};
};

struct TFakeTableDefs {
  void Append(TFakeTableDef& TableDef) { Call("TableDefs.Append " + TableDef.Name()); }
};

class TFakeRecordset final : public TFakeWrapper {
 public:
  TFakeRecordset() : TFakeWrapper("Recordset") {}
  TFakeFields& Fields() { return FFields; }
  void AddNew() { Call("AddNew"); }
  void Update() {
    Call("Update");
    // Each Update adds a row; EOF and MoveLast measure against this count.
    ++Fake->Rows;
  }
  void Close() { Call("Close"); }
  bool EOF() const {
    Call("EOF");
    // With 2 rows, the position runs 0, 1, 2, so EOF is false, false and then true, as in the
    // expected trace.
    return FPosition >= Fake->Rows;
  }
  bool BOF() const {
    Call("BOF");
    return FPosition < 0;
  }
  void MoveNext() {
    Call("MoveNext");
    ++FPosition;
  }
  void MoveLast() {
    Call("MoveLast");
    // With 2 rows, the position starts at 1, and MovePrevious takes it to 0 and then -1, where BOF
    // turns true.
    FPosition = Fake->Rows - 1;
  }
  void MovePrevious() {
    Call("MovePrevious");
    --FPosition;
  }

 private:
  TFakeFields FFields{"Recordset"};
  int FPosition = 0;
};

class TFakeDatabase final : public TFakeWrapper {
 public:
  using TFakeWrapper::TFakeWrapper;
  TFakeTableDefs& TableDefs() { return FTableDefs; }
  std::unique_ptr<TFakeTableDef> CreateTableDef(std::string_view TableName, int32_t Attributes,
                                                std::string_view Source, std::string_view Connect) {
    Call("CreateTableDef " + std::string(TableName) + " " + std::to_string(Attributes) + " '" +
         std::string(Source) + "' '" + std::string(Connect) + "'");
    return std::make_unique<TFakeTableDef>(std::string(TableName));
  }
  std::unique_ptr<TFakeRecordset> OpenRecordset(std::string_view TableName, int32_t Type, int32_t Options) {
    Call("OpenRecordset " + std::string(TableName) + " " + std::to_string(Type) + " " +
         std::to_string(Options));
    return std::make_unique<TFakeRecordset>();
  }

 private:
  TFakeTableDefs FTableDefs;
};

class TFakeWorkspace final : public TFakeWrapper {
 public:
  TFakeWorkspace() : TFakeWrapper("Workspace") {}
  std::unique_ptr<TFakeDatabase> CreateDatabase(std::string_view FileName, std::string_view Locale,
                                                int32_t Options) {
    Call("CreateDatabase " + std::string(FileName) + " " + std::string(Locale) + " " +
         std::to_string(Options));
    return std::make_unique<TFakeDatabase>(std::string(FileName));
  }
};

struct TFakeWorkspaces {
  std::unique_ptr<TFakeWorkspace> Item(const Variant& Index) {
    Call("Workspaces.Item " + Describe(Index));
    return std::make_unique<TFakeWorkspace>();
  }
};

class TFakeEngine final : public TFakeWrapper {
 public:
  // The comma operator records the call before the base class is constructed, so a failure here
  // throws before anything has been made and nothing is freed.
  TFakeEngine() : TFakeWrapper((Call("create Engine"), "Engine")) {}
  TFakeWorkspaces& Workspaces() { return FWorkspaces; }

 private:
  TFakeWorkspaces FWorkspaces;
};

// Readings from a list: tick I and, on the steady clock, I*I/4 ms, so that
// a figure taken between the wrong pair of readings shows.
class TScriptedClock final : public TStageClock {
 public:
  explicit TScriptedClock(std::vector<DWORD> Ticks = {}) : FTicks(std::move(Ticks)) {}
  TClockReading Read() override {
    const double Index = FReads;
    // Readings past the end of the list give tick 0. The steady figure squares the index, so
    // reading 3 is 2.25 ms.
    const DWORD Tick = FReads < FTicks.size() ? FTicks[FReads] : 0;
    ++FReads;
    return {Tick, Index * Index / 4};
  }
  std::size_t Reads() const { return FReads; }

 private:
  std::vector<DWORD> FTicks;
  std::size_t FReads = 0;
};

class SpeedTestRunTest : public ::testing::Test {
 protected:
  SpeedTestRunTest() { Fake = &FFake; }
  ~SpeedTestRunTest() override { Fake = nullptr; }

  // Runs the real test code over the fake engine, collecting every line it reports.
  void Run(int32_t Records) {
    RunSpeedTestWith<TFakeEngine>(
        Records, [this](const TResultLine& Line) { Lines.push_back(Line); }, Clock);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> Result;
    for (const TResultLine& Line : Lines)
      Result.push_back(Line.Text);
    return Result;
  }

  TFakeDao FFake;
  TScriptedClock Clock;
  std::vector<TResultLine> Lines;
};

// With 2 rows, the table definition and its fields are freed in reverse order right after
// TableDefs.Append. Each stage then frees its own recordset after Close, and the outer wrappers go
// last.
TEST_F(SpeedTestRunTest, MakesTheCallsOfTheTestInOrderAndFreesEveryWrapperOnce) {
  Run(2);
  const std::vector<std::string> Expected = {
      "create Engine",
      "Workspaces.Item I4 0",
      "CreateDatabase Tempix.MDB ;LANGID=0x0409;CP=1252;COUNTRY=0 32",
      "CreateTableDef Table1 0 '' ''",
      "Table1.CreateField IntField 4 4",
      "IntField.SetAttributes 16",
      "Table1.CreateField TextField 10 30",
      "Table1.Fields.Append IntField",
      "Table1.Fields.Append TextField",
      "TableDefs.Append Table1",
      "free TextField",
      "free IntField",
      "free Table1",
      "OpenRecordset Table1 1 0",
      "AddNew",
      "Recordset.Fields.Item 'TextField'",
      "Recordset.TextField.SetValue 'Entry #1'",
      "free Recordset.TextField",
      "Update",
      "AddNew",
      "Recordset.Fields.Item 'TextField'",
      "Recordset.TextField.SetValue 'Entry #2'",
      "free Recordset.TextField",
      "Update",
      "Close",
      "free Recordset",
      "OpenRecordset Table1 1 0",
      "EOF", "MoveNext", "EOF", "MoveNext", "EOF",
      "Close",
      "free Recordset",
      "OpenRecordset Table1 1 0",
      "MoveLast",
      "BOF", "MovePrevious", "BOF", "MovePrevious", "BOF",
      "Close",
      "free Recordset",
      "free Tempix.MDB",
      "free Workspace",
      "free Engine",
  };
  EXPECT_EQ(FFake.Calls, Expected);
  // With no ticks scripted, every tick reads 0, so every figure is 0 seconds.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Created Tempix.MDB: 0", "Filled Tempix.MDB: 0",
                                                "Completed Forward Navigation Test: 0",
                                                "Completed Backward Navigation Test: 0", "Total Time: 0"}));
  EXPECT_EQ(FFake.Made, FFake.Freed);
}

TEST_F(SpeedTestRunTest, WritesNoRowWhenTheCountIsNotPositive) {
  for (const int32_t Records : {0, -5}) {
    // Resetting in place keeps Fake pointing at the same record.
    FFake = {};
    Lines.clear();
    Run(Records);
    EXPECT_EQ(std::count(FFake.Calls.begin(), FFake.Calls.end(), "AddNew"), 0) << Records;
    // Even with no rows, all five stages still report a line.
    EXPECT_EQ(Lines.size(), 5U) << Records;
  }
}

TEST_F(SpeedTestRunTest, RowTextsCountUpWithoutGaps) {
  // A long fill catches any gap or repeat in the row texts, up to the last row, 12345.
  Run(12345);
  EXPECT_EQ(FFake.Rows, 12345);
  const auto Last = std::find(FFake.Calls.rbegin(), FFake.Calls.rend(),
                              "Recordset.TextField.SetValue 'Entry #12345'");
  EXPECT_NE(Last, FFake.Calls.rend());
}

// Each case fails one call at its n-th occurrence in a 3-row run. After the failure only wrappers
// already made may be freed, innermost first, and only finished stages may have listed lines. For
// example, in "Update" #3, the third row's field wrapper is already gone, so only the recordset
// and the outer wrappers remain, with the creation line alone listed.
TEST_F(SpeedTestRunTest, FreesOnlyWhatWasMadeOnEveryWayOut) {
  struct TCase {
    std::string FailOn;
    int Occurrence;
    std::size_t LinesBefore;              // lines of the stages that finished
    std::vector<std::string> CleanUp;     // what is freed after the failure
  };
  const std::vector<std::string> Outer = {"free Tempix.MDB", "free Workspace", "free Engine"};
  const auto With = [&Outer](std::vector<std::string> Inner) {
    Inner.insert(Inner.end(), Outer.begin(), Outer.end());
    return Inner;
  };
  const std::vector<TCase> Cases = {
      {"create Engine", 1, 0, {}},
      {"Workspaces.Item", 1, 0, {"free Engine"}},
      {"CreateDatabase", 1, 0, {"free Workspace", "free Engine"}},
      {"CreateTableDef", 1, 0, Outer},
      {"IntField.SetAttributes", 1, 0, With({"free IntField", "free Table1"})},
      {"Table1.CreateField TextField", 1, 0, With({"free IntField", "free Table1"})},
      {"TableDefs.Append", 1, 0, With({"free TextField", "free IntField", "free Table1"})},
      {"OpenRecordset", 1, 1, Outer},
      {"Recordset.Fields.Item", 2, 1, With({"free Recordset"})},
      {"Recordset.TextField.SetValue", 2, 1, With({"free Recordset.TextField", "free Recordset"})},
      {"Update", 3, 1, With({"free Recordset"})},
      {"Close", 1, 1, With({"free Recordset"})},
      {"MoveNext", 2, 2, With({"free Recordset"})},
      {"OpenRecordset", 3, 3, Outer},
      {"MoveLast", 1, 3, With({"free Recordset"})},
      {"MovePrevious", 3, 3, With({"free Recordset"})},
      {"Close", 3, 3, With({"free Recordset"})},
  };
  for (const TCase& Case : Cases) {
    FFake = {};
    FFake.FailOn = Case.FailOn;
    FFake.FailOccurrence = Case.Occurrence;
    Lines.clear();
    EXPECT_THROW(Run(3), std::runtime_error) << Case.FailOn;
    // Everything after the first failed call in the trace is clean-up.
    const auto Failed = std::find_if(FFake.Calls.begin(), FFake.Calls.end(),
                                     [](const std::string& Line) { return Line.ends_with(" -> fails"); });
    ASSERT_NE(Failed, FFake.Calls.end()) << Case.FailOn;
    EXPECT_EQ(std::vector<std::string>(Failed + 1, FFake.Calls.end()), Case.CleanUp)
        << Case.FailOn << " #" << Case.Occurrence;
    EXPECT_EQ(Lines.size(), Case.LinesBefore) << Case.FailOn << " #" << Case.Occurrence;
    EXPECT_EQ(FFake.Made, FFake.Freed) << Case.FailOn << " #" << Case.Occurrence;
  }
}

// The first line comes after the table is created and the second after the fill; equal counts show
// that the fill frees every field wrapper it looks up.
TEST_F(SpeedTestRunTest, FillingLeavesAsManyFieldWrappersAsBefore) {
  std::vector<int> LiveAtLine;
  RunSpeedTestWith<TFakeEngine>(
      250, [&LiveAtLine](const TResultLine&) { LiveAtLine.push_back(Fake->LiveFields); }, Clock);
  ASSERT_EQ(LiveAtLine.size(), 5U);
  EXPECT_EQ(LiveAtLine[1], LiveAtLine[0]);
}

// Tick figures are whole seconds of the unsigned difference, cut short. For example, 10 to 1009 is
// 999 ms, which gives 0. From 0xFFFFFC18 to 0x3E8 the difference wraps around to 2000 ms, which
// gives 2.
TEST(SpeedTestFigures, ShowWholeSecondsOfTheTickCountAndTheSteadySpan) {
  struct TCase {
    const char* Name;
    std::vector<DWORD> Ticks;  // total start, then start and end of each stage, then total end
    std::vector<std::string> Lines;
  };
  const std::vector<TCase> Cases = {
      {"under and at a second",
       {0, 10, 1009, 1009, 2009, 2009, 4008, 4008, 4008, 4008},
       {"Created Tempix.MDB: 0", "Filled Tempix.MDB: 1", "Completed Forward Navigation Test: 1",
        "Completed Backward Navigation Test: 0", "Total Time: 4"}},
      {"the counter wraps",
       {0xFFFFFC18, 0xFFFFFC18, 0x3E8, 0x3E8, 0x3E8, 0x3E8, 0x3E8, 0x3E8, 0x3E8, 0x7D0},
       {"Created Tempix.MDB: 2", "Filled Tempix.MDB: 0", "Completed Forward Navigation Test: 0",
        "Completed Backward Navigation Test: 0", "Total Time: 3"}},
  };
  for (const TCase& Case : Cases) {
    TFakeDao FakeDao;
    Fake = &FakeDao;
    TScriptedClock Clock(Case.Ticks);
    std::vector<TResultLine> Lines;
    RunSpeedTestWith<TFakeEngine>(1, [&Lines](const TResultLine& Line) { Lines.push_back(Line); }, Clock);
    Fake = nullptr;
    // The run reads the clock exactly ten times: once at the start and end of the total, and twice
    // for each of the four stages.
    EXPECT_EQ(Clock.Reads(), Case.Ticks.size()) << Case.Name;
    std::vector<std::string> Texts;
    for (const TResultLine& Line : Lines)
      Texts.push_back(Line.Text);
    EXPECT_EQ(Texts, Case.Lines) << Case.Name;
    // Reading I is I*I/4 ms: stages read 1-2, 3-4, 5-6, 7-8; the total 0-9.
    std::vector<double> Spans;
    for (const TResultLine& Line : Lines)
      Spans.push_back(Line.Milliseconds);
    // For example, the first stage spans readings 1 to 2: (4 - 1) / 4 = 0.75 ms, and the total
    // spans 0 to 9: 81 / 4 = 20.25 ms.
    EXPECT_EQ(Spans, (std::vector<double>{0.75, 1.75, 2.75, 3.75, 20.25})) << Case.Name;
  }
}

}  // namespace
