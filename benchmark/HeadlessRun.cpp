/*
 * Runs the speed test once through TForm1 without showing it, then writes its result lines, or one
 * compact JSON report, to Out. Without --no-limit, the records text goes into the form's spin edit
 * and the Start button's handler runs, so the field's rules decide the count. With --no-limit, the
 * text is read as an int and passed straight to RunTest. The form's error messages go to Err, and
 * each result line is collected in Lines through the result observer for the JSON report.
 */
#include "benchmark/HeadlessRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <ostream>
#include <vector>

#include "benchmark/SpinEdit.h"
#include "benchmark/Unit1.h"

namespace {

// The steady clock's readings are large numbers whose difference carries
// rounding noise in its last digits; the report keeps nanoseconds.
double ToNanosecond(double Milliseconds) { return std::round(Milliseconds * 1e6) / 1e6; }

// Rounds to six decimals of a millisecond; 12.3456789 becomes 12.345679.
void WriteJson(std::ostream& Out, int32_t Records, bool NoLimit,
               const std::vector<TResultLine>& Lines) {
  QJsonArray Stages;
  for (const TResultLine& Line : Lines) {
    Stages.append(QJsonObject{{QStringLiteral("text"), QString::fromStdString(Line.Text)},
                              {QStringLiteral("seconds"), Line.Seconds},
                              {QStringLiteral("milliseconds"), ToNanosecond(Line.Milliseconds)}});
  }
  const QJsonObject Report{{QStringLiteral("records"), Records},
                           {QStringLiteral("noLimit"), NoLimit},
                           {QStringLiteral("lines"), Stages}};
  // Compact output keeps the report on one line, and QJsonObject orders its keys alphabetically.
  Out << QJsonDocument(Report).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

}  // namespace

int RunHeadless(const TCommandLine& Options, std::ostream& Out, std::ostream& Err) {
  const QString RecordsText = QString::fromStdString(Options.HeadlessRecordsText());
  int32_t Records = 0;
  if (Options.NoLimit) {
    bool IsNumber = false;
    // toInt fails on anything that is not a base-10 int, including values beyond its range such as
    // "3000000000", and the run then ends with status 2.
    Records = RecordsText.toInt(&IsNumber, 10);
    if (!IsNumber) {
      Err << "--records needs a whole number with --no-limit\n";
      return 2;
    }
  }

  TForm1 Form1([&Err](const QString& Message) { Err << Message.toStdString() << '\n'; });
  std::vector<TResultLine> Lines;
  Form1.SetResultObserver([&Lines](const TResultLine& Line) { Lines.push_back(Line); });

  bool Completed = false;
  if (Options.NoLimit) {
    Completed = Form1.ShowingExceptions([&] { Form1.RunTest(Records); });
  } else {
    Form1.TypeRecords(RecordsText);
    // Records is read back after typing, so the report gives the count the field holds rather than
    // the raw text.
    Records = Form1.SpinEdit1->Value();
    Completed = Form1.ShowingExceptions([&] { Form1.btnStartClick(Form1.btnStart); });
  }
  if (!Completed)
    return 1;

  if (Options.Json) {
    WriteJson(Out, Records, Options.NoLimit, Lines);
  } else {
    // Text mode lists the list widget's rows, not the collected Lines.
    for (int Row = 0; Row < Form1.lstTimeResults->count(); ++Row)
      Out << Form1.lstTimeResults->item(Row)->text().toStdString() << '\n';
  }
  Out.flush();
  return 0;
}
