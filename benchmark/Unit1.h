// Form1, the benchmark's one window: a Start button, the list of result
// lines, the number of records to use and its label. A press of Start runs
// the speed test through the DAO wrapper classes and lists one line per
// stage and one for the whole run.
//
// The window is fixed in size and laid out in pixels. The run happens on the
// GUI thread; the window is not redrawn until it has ended.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "benchmark/TimedRun.h"
#include "benchmark/StageClock.h"

class QLabel;
class QListWidget;
class QPushButton;
class TSpinEdit;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Shows the message of an exception that leaves the Start handler.
  using TErrorBox = std::function<void(const QString& Message)>;

  // Without ErrorBox, such messages are shown in a modal error box.
  explicit TForm1(TErrorBox ErrorBox = {}, QWidget* Parent = nullptr);

  // The Start handler: runs the test with the number of records that the
  // spin edit holds. Sender is not used. An exception ends the run and leaves
  // the handler; the button is enabled again on every way out.
  void btnStartClick(QObject* Sender);
  // The same run with a given number of records, whatever the spin edit's
  // limits.
  void RunTest(int32_t Records);
  // Types Text into the spin edit, which then loses the focus, as a user
  // does before pressing Start: the spin edit's rules and limits apply.
  void TypeRecords(const QString& Text);
  // Runs Action; an exception that leaves it goes to the error box. Returns
  // whether Action ended normally.
  bool ShowingExceptions(const std::function<void()>& Action);
  // Receives each result line, with its steady-clock figure, as it is listed.
  void SetResultObserver(TResultSink Observer);

  QPushButton* btnStart;
  QListWidget* lstTimeResults;
  TSpinEdit* SpinEdit1;
  QLabel* Label1;

 private:
  void AddLine(const TResultLine& Line);

  TErrorBox FErrorBox;
  TResultSink FObserver;
  TStageClock FClock;
};
