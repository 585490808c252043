// Headless runs over the real wrapper and engine, each in a temporary folder.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <optional>
#include <sstream>

#include "benchmark/HeadlessRun.h"
#include "benchmark/tests/DatabaseFile.h"
#include "benchmark/tests/WorkFolder.h"
#include "com/OleLifetime.h"

namespace {

struct TOutcome {
  int ExitCode;
  std::string Out;
  std::string Err;
};

// Captures the exit code and both output streams of one headless run.
TOutcome Run(const TCommandLine& Options) {
  std::ostringstream Out;
  std::ostringstream Err;
  const int ExitCode = RunHeadless(Options, Out, Err);
  return {ExitCode, Out.str(), Err.str()};
}

// Builds the options as the parser would for --headless with the given --records text.
TCommandLine Headless(std::string RecordsText, bool NoLimit = false, bool Json = false) {
  TCommandLine Options;
  Options.Headless = true;
  Options.RecordsText = std::move(RecordsText);
  Options.NoLimit = NoLimit;
  Options.Json = Json;
  return Options;
}

// The captions in the order the stages report them, with the total last.
const QStringList Captions = {"Created Tempix.MDB: ", "Filled Tempix.MDB: ",
                              "Completed Forward Navigation Test: ",
                              "Completed Backward Navigation Test: ", "Total Time: "};

}  // namespace

class TestHeadlessRun : public QObject {
  Q_OBJECT

 private slots:
  // One OLE session serves every test in the class; it is created before the first test and
  // dropped after the last.
  void initTestCase() { FOle.emplace(); }
  void cleanupTestCase() { FOle.reset(); }

  void printsTheListedLinesThenFailsOnTheSecondCall() {
    const TWorkFolder Folder;
    QVERIFY(Folder.IsValid());
    // Without --no-limit the count goes through the spin edit's rules, so "5" becomes 1000 rows.
    const TOutcome First = Run(Headless("5"));  // typed, then raised to the minimum
    QCOMPARE(First.ExitCode, 0);
    QCOMPARE(First.Err, std::string());
    const QStringList Lines = QString::fromStdString(First.Out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(Lines.size(), Captions.size());
    for (qsizetype I = 0; I < Lines.size(); ++I)
      QVERIFY2(Lines[I].startsWith(Captions[I]), qPrintable(Lines[I]));
    QCOMPARE(ReadTable1(Folder.File("Tempix.MDB")).Rows, int64_t{1000});

    // A second run into the same folder, where the first left Tempix.MDB, exits with code 1,
    // writes nothing to Out and writes the COM error text to Err.
    const TOutcome Second = Run(Headless("5"));
    QCOMPARE(Second.ExitCode, 1);
    QCOMPARE(Second.Out, std::string());
    QCOMPARE(Second.Err, std::string("COM Exception - Facility [      10] - Code [    3204]\n"));
  }

  void reportsJsonAndTakesTheCountAsGivenWithoutLimit() {
    const TWorkFolder Folder;
    QVERIFY(Folder.IsValid());
    // With --no-limit, "3" is used as given, below the window's minimum, and the report comes out
    // as JSON.
    const TOutcome Outcome = Run(Headless("3", true, true));
    QCOMPARE(Outcome.ExitCode, 0);
    QJsonParseError Error{};
    const QJsonObject Report = QJsonDocument::fromJson(QByteArray::fromStdString(Outcome.Out), &Error).object();
    QCOMPARE(Error.error, QJsonParseError::NoError);
    QCOMPARE(Report.value("records").toInt(), 3);
    QCOMPARE(Report.value("noLimit").toBool(), true);
    const QJsonArray Lines = Report.value("lines").toArray();
    QCOMPARE(Lines.size(), Captions.size());
    for (qsizetype I = 0; I < Lines.size(); ++I) {
      const QJsonObject Line = Lines[I].toObject();
      const QString Text = Line.value("text").toString();
      // Each line's text must be its caption followed by the whole-second figure given under
      // "seconds".
      QVERIFY2(Text == Captions[I] + QString::number(Line.value("seconds").toInt()), qPrintable(Text));
      QVERIFY(Line.value("milliseconds").isDouble());
      QVERIFY(Line.value("milliseconds").toDouble() >= 0.0);
    }
    QCOMPARE(ReadTable1(Folder.File("Tempix.MDB")).Rows, int64_t{3});
  }

  void refusesANonNumberAsGivenCount() {
    const TWorkFolder Folder;
    // Exit code 2 means the count was refused before any database file was made.
    const TOutcome Outcome = Run(Headless("many", true));
    QCOMPARE(Outcome.ExitCode, 2);
    QVERIFY(!QFile::exists("Tempix.MDB"));
  }

 private:
  std::optional<TOleSession> FOle;
};

QTEST_MAIN(TestHeadlessRun)
#include "HeadlessRun_test.moc"
