// Form1: its layout, the spin edit's rules, and presses of Start over the
// real wrapper and engine in a temporary folder.
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "benchmark/SpinEdit.h"
#include "benchmark/Unit1.h"
#include "benchmark/tests/DatabaseFile.h"
#include "benchmark/tests/WorkFolder.h"
#include "com/OleLifetime.h"
#include "dao/DDDatabase.h"
#include "dao/DDEngine.h"
#include "dao/DDRecordset.h"
#include "dao/DDTableDef.h"

namespace {

// The wrappers of every class that a run makes, alive now.
long LiveWrappers() {
  // Zero after a press means that every wrapper class has freed all it made, even when the run
  // failed.
  return TDDdbEngine::LiveForTesting() + TDDWorkspace::LiveForTesting() + TDDDatabase::LiveForTesting() +
         TDDTableDef::LiveForTesting() + TDDField::LiveForTesting() + TDDRecordset::LiveForTesting();
}

// Sent directly, as TypeRecords does, so the spin edit applies its rules without needing the
// focus.
void LoseFocus(QWidget& Widget) {
  QFocusEvent Event(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(&Widget, &Event);
}

// One past the last column that holds a dark pixel.
int InkedWidth(const QImage& Image) {
  // A pixel counts as dark when its gray level is below 128; the widest such column in any row
  // decides the result.
  int Width = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qGray(Image.pixel(X, Y)) < 128)
        Width = std::max(Width, X + 1);
  return Width;
}

QStringList ListedLines(const TForm1& Form) {
  QStringList Lines;
  for (int Row = 0; Row < Form.lstTimeResults->count(); ++Row)
    Lines << Form.lstTimeResults->item(Row)->text();
  return Lines;
}

}  // namespace

class TestForm1 : public QObject {
  Q_OBJECT

 private slots:
  // One OLE session serves every test in the class.
  void initTestCase() { FOle.emplace(); }
  void cleanupTestCase() { FOle.reset(); }

  void windowIsFixedWithItsCaption() {
    // A do-nothing error box, so no modal dialog can block a test.
    TForm1 Form([](const QString&) {});
    QCOMPARE(Form.windowTitle(), QStringLiteral("Norlan: Korbel database development the way it should be."));
    QCOMPARE(Form.size(), QSize(416, 193));
    // A fixed size shows up as a minimum size equal to the maximum.
    QCOMPARE(Form.minimumSize(), Form.maximumSize());
    QCOMPARE(Form.pos(), QPoint(321, 303));
    const Qt::WindowFlags Flags = Form.windowFlags();
    QVERIFY(Flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(Flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!Flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form.btnStart->text(), QStringLiteral("Start"));
    QCOMPARE(Form.lstTimeResults->count(), 0);
    QVERIFY(!Form.lstTimeResults->isSortingEnabled());
  }

  void controlsSitWhereTheTableSays_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QRect>("Geometry");
    QTest::newRow("btnStart") << "btnStart" << QRect(8, 72, 75, 25);
    QTest::newRow("lstTimeResults") << "lstTimeResults" << QRect(88, 8, 321, 153);
    QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(208, 168, 121, 22);
    QTest::newRow("Label1") << "Label1" << QRect(8, 176, 197, 13);
  }
  void controlsSitWhereTheTableSays() {
    QFETCH(QString, Name);
    QFETCH(QRect, Geometry);
    TForm1 Form([](const QString&) {});
    // Found by object name, so the names set in the constructor are part of what is checked.
    const auto* Control = Form.findChild<QWidget*>(Name);
    QVERIFY(Control);
    QCOMPARE(Control->geometry(), Geometry);
  }

  void labelCaptionFitsInTheLabel() {
    TForm1 Form([](const QString&) {});
    QCOMPARE(Form.Label1->text(), QStringLiteral("Enter Number of Records To Use In Test:"));
    QCOMPARE(Form.font().pixelSize(), 11);
    // Drawn on a wider label, the caption must end within the real width.
    const int Width = Form.Label1->width();
    // Drawn at double width, the caption cannot be clipped, so the dark columns show where it
    // really ends. It must end past half the width, showing that it was drawn, and within the real
    // width.
    Form.Label1->resize(2 * Width, Form.Label1->height());
    const int Inked = InkedWidth(Form.Label1->grab().toImage());
    QVERIFY2(Inked > Width / 2 && Inked <= Width, qPrintable(QString::number(Inked)));
    // The font's line height must fit the label's 13 pixels.
    QVERIFY(Form.Label1->fontMetrics().height() <= Form.Label1->height());
  }

  void tabOrderRunsStartListSpinEdit() {
    TForm1 Form([](const QString&) {});
    Form.show();
    // Key clicks move the focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.btnStart->setFocus();
    const auto FocusAfterTab = [] {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* Focus = QApplication::focusWidget();
      // The focus may land on a child widget inside the spin edit; when it does, the spin edit
      // itself is reported.
      return Focus && qobject_cast<TSpinEdit*>(Focus->parentWidget()) ? Focus->parentWidget() : Focus;
    };
    QCOMPARE(FocusAfterTab(), static_cast<QWidget*>(Form.lstTimeResults));
    QCOMPARE(FocusAfterTab(), static_cast<QWidget*>(Form.SpinEdit1));
    // The tab order wraps from the spin edit back to Start.
    QCOMPARE(FocusAfterTab(), static_cast<QWidget*>(Form.btnStart));
  }

  void spinEditReadsAndLimitsItsText_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Value");
    // Text that is not a 32-bit integer, or that lies below the range, gives 1000; text above the
    // range gives 100000. A value inside the range is kept even if it falls between steps, as
    // 12345 does.
    QTest::newRow("no integer") << "abc" << 1000;
    QTest::newRow("empty") << "" << 1000;
    QTest::newRow("digits then letters") << "12x" << 1000;
    QTest::newRow("too large for 32 bits") << "99999999999" << 1000;
    QTest::newRow("below") << "999" << 1000;
    QTest::newRow("negative") << "-7" << 1000;
    QTest::newRow("minimum") << "1000" << 1000;
    QTest::newRow("between steps") << "12345" << 12345;
    QTest::newRow("maximum") << "100000" << 100000;
    QTest::newRow("above") << "100001" << 100000;
    QTest::newRow("far above") << "2500000" << 100000;
  }
  void spinEditReadsAndLimitsItsText() {
    QFETCH(QString, Typed);
    QFETCH(int, Value);
    TForm1 Form([](const QString&) {});
    QCOMPARE(Form.SpinEdit1->Value(), 10000);
    Form.SpinEdit1->TypeText(Typed);
    LoseFocus(*Form.SpinEdit1);
    QCOMPARE(Form.SpinEdit1->Value(), Value);
    QCOMPARE(Form.SpinEdit1->text(), QString::number(Value));
  }

  void spinEditArrowsStepWithinTheLimits() {
    TForm1 Form([](const QString&) {});
    // Each step is 1000: +1 gives 11000, -20 would give -9000 and stops at 1000, and +200 would
    // give 201000 and stops at 100000.
    Form.SpinEdit1->stepBy(1);
    QCOMPARE(Form.SpinEdit1->Value(), 11000);
    Form.SpinEdit1->stepBy(-20);
    QCOMPARE(Form.SpinEdit1->Value(), 1000);
    Form.SpinEdit1->stepBy(200);
    QCOMPARE(Form.SpinEdit1->Value(), 100000);
  }

  // What --records gives the window: the text typed, then the field left,
  // so that Start runs the count that the spin edit shows.
  void typedRecordsAreWhatStartRuns() {
    const TWorkFolder Folder;
    QVERIFY(Folder.IsValid());
    TForm1 Form([](const QString&) {});
    // 500 is raised to the minimum of 1000, then 2500 is kept, and that is the count Start runs.
    Form.TypeRecords(QStringLiteral("500"));
    QCOMPARE(Form.SpinEdit1->text(), QStringLiteral("1000"));
    Form.TypeRecords(QStringLiteral("2500"));
    QCOMPARE(Form.SpinEdit1->text(), QStringLiteral("2500"));
    // The run ends before click returns, so the file can be read at once.
    Form.btnStart->click();
    QCOMPARE(ReadTable1(Folder.File("Tempix.MDB")).Rows, int64_t{2500});
  }

  void firstPressFillsTheTableAndSecondPressFails() {
    const TWorkFolder Folder;
    QVERIFY(Folder.IsValid());
    QStringList Errors;
    TForm1 Form([&Errors](const QString& Message) { Errors << Message; });
    std::vector<long> LiveFieldsAtLine;
    // Records how many field wrappers are alive as each line is listed.
    Form.SetResultObserver(
        [&LiveFieldsAtLine](const TResultLine&) { LiveFieldsAtLine.push_back(TDDField::LiveForTesting()); });

    Form.btnStart->click();
    QCOMPARE(Errors, QStringList());
    const QStringList Lines = ListedLines(Form);
    const QStringList Captions = {"Created Tempix.MDB: ", "Filled Tempix.MDB: ",
                                  "Completed Forward Navigation Test: ",
                                  "Completed Backward Navigation Test: ", "Total Time: "};
    QCOMPARE(Lines.size(), Captions.size());
    for (qsizetype I = 0; I < Lines.size(); ++I) {
      QVERIFY2(Lines[I].startsWith(Captions[I]), qPrintable(Lines[I]));
      bool IsNumber = false;
      // What follows the caption must be a whole, non-negative number.
      QVERIFY2(Lines[I].mid(Captions[I].size()).toInt(&IsNumber) >= 0 && IsNumber, qPrintable(Lines[I]));
    }
    QCOMPARE(Form.lstTimeResults->visualItemRect(Form.lstTimeResults->item(0)).height(), 13);
    QVERIFY(Form.btnStart->isEnabled());
    QCOMPARE(LiveFieldsAtLine.size(), std::size_t{5});
    // The fill left as many field wrappers alive as there were before it.
    QCOMPARE(LiveFieldsAtLine[1], LiveFieldsAtLine[0]);
    QCOMPARE(LiveWrappers(), 0L);

    const TTable1Contents Table = ReadTable1(Folder.File("Tempix.MDB"));
    // The default count of 10000 gives counters 1 to 10000, each one distinct, and each row's text
    // names its own counter.
    QCOMPARE(Table.Rows, int64_t{10000});
    QCOMPARE(Table.MinCounter, int64_t{1});
    QCOMPARE(Table.MaxCounter, int64_t{10000});
    QCOMPARE(Table.DistinctCounters, int64_t{10000});
    QCOMPARE(Table.RowsNamedByCounter, int64_t{10000});

    // The second press fails with one message to the error box. It adds no line, re-enables Start
    // and leaves no wrapper alive.
    Form.btnStart->click();
    QCOMPARE(Errors, QStringList{"COM Exception - Facility [      10] - Code [    3204]"});
    QCOMPARE(ListedLines(Form), Lines);
    QVERIFY(Form.btnStart->isEnabled());
    QCOMPARE(LiveWrappers(), 0L);
  }

 private:
  std::optional<TOleSession> FOle;
};

QTEST_MAIN(TestForm1)
#include "Unit1_test.moc"
