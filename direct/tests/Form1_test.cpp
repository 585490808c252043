// Form1 on the offscreen platform: its layout, and a press of Start.
#include "direct/Form1.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "direct/tests/RunDoubles.h"
#include "platform/ole/ComPtr.h"

namespace rapalo {

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a new world, an engine adopted from it so engine_ holds its one reference, and
  // a Form1 that reaches that engine through the lambda each time it needs it.
  void init() {
    world_ = std::make_unique<testing::FakeWorld>();
    engine_ = ComPtr<dao::DBEngine>::Adopt(world_->NewEngine());
    form_ = std::make_unique<Form1>([this]() -> dao::DBEngine& { return *engine_.get(); }, clock_);
  }
  // Torn down in reverse order of building: the form that reaches the engine, then the engine's
  // reference, then the world the engine records into.
  void cleanup() {
    form_.reset();
    engine_.Reset();
    world_.reset();
  }

  // Each row names a control by its object name and the pixel geometry it must have.
  void controlsStandWhereTheTwipsSay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("txtNumRecs") << "txtNumRecs" << QRect(264, 152, 105, 33);
    QTest::newRow("btnStart") << "btnStart" << QRect(8, 56, 73, 25);
    QTest::newRow("lstTimeResults") << "lstTimeResults" << QRect(88, 8, 361, 134);
    QTest::newRow("Label1") << "Label1" << QRect(8, 160, 249, 17);
  }
  void controlsStandWhereTheTwipsSay() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // A null here means the form has no child of that name, which fails before any geometry is
    // compared.
    const auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
  }

  void formHasItsFixedSingleBorderWindow() {
    QCOMPARE(form_->windowTitle(), QString("DAO Speed Test LB"));
    QCOMPARE(form_->pos(), QPoint(118, 205));
    QCOMPARE(form_->size(), QSize(455, 202));
    // Equal minimum and maximum sizes keep the window from being resized; with the minimize and
    // maximize hints absent and only the close hint left, the window matches a fixed single
    // border.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
  }

  void controlsStartAsTheFormSays() {
    QCOMPARE(form_->txtNumRecs()->text(), QString("0"));
    // Only the horizontal bits are compared, so the vertical alignment may be anything.
    QCOMPARE(form_->txtNumRecs()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(form_->txtNumRecs()->maxLength(), 6);
    QCOMPARE(form_->btnStart()->text(), QString("Start"));
    QVERIFY(form_->btnStart()->isEnabled());
    QCOMPARE(form_->lstTimeResults()->count(), 0);
    QVERIFY(!form_->lstTimeResults()->isSortingEnabled());
    QCOMPARE(form_->label1()->text(), QString("Enter The Number Of Records To Use In This Test:"));
    // Measured in the label's own font, so a caption wider than the label would be clipped.
    const QFontMetrics metrics(form_->label1()->font());
    QVERIFY2(metrics.horizontalAdvance(form_->label1()->text()) <= form_->label1()->width(),
             "Label1's caption does not fit its label");
  }

  // The click runs the whole test before returning, so the checks below see the finished run; the
  // box's "0" is replaced by "1000", and every time reads 0 because clock_ holds one reading.
  void startRunsTheTestAndListsFiveLines() {
    testing::ScriptTable(*world_, 1000);
    QTest::mouseClick(form_->btnStart(), Qt::LeftButton);
    QCOMPARE(form_->txtNumRecs()->text(), QString("1000"));
    QCOMPARE(testing::RowsWritten(*world_), testing::EntryRows(1000));
    QCOMPARE(form_->lstTimeResults()->count(), 5);
    QCOMPARE(form_->lstTimeResults()->item(0)->text(), QString("Created Rapalo.MDB -  0"));
    QCOMPARE(form_->lstTimeResults()->item(4)->text(), QString("Total Time:  0"));
    QVERIFY(form_->btnStart()->isEnabled());
  }

  // What --records gives the window: the box keeps six characters, and Start
  // runs what it shows.
  void typedCountIsWhatStartRuns() {
    // Seven characters are typed and the box keeps six, "2500ab"; the run writes 2500 rows from
    // that and leaves the text as it was.
    form_->TypeNumRecs("2500abc");
    QCOMPARE(form_->txtNumRecs()->text(), QString("2500ab"));
    testing::ScriptTable(*world_, 2500);
    QTest::mouseClick(form_->btnStart(), Qt::LeftButton);
    QCOMPARE(testing::RowsWritten(*world_), testing::EntryRows(2500));
    QCOMPARE(form_->txtNumRecs()->text(), QString("2500ab"));
  }

  void aSecondRunInTheSameFolderReportsTheDatabaseExistsError() {
    // The spy keeps each runFailed emission, its first argument being the error report.
    QSignalSpy failed(form_.get(), &Form1::runFailed);
    testing::ScriptTable(*world_, 1000);
    QTest::mouseClick(form_->btnStart(), Qt::LeftButton);
    QCOMPARE(failed.count(), 0);
    // the file is there now
    testing::FailWithDaoError(*world_, "Workspace.CreateDatabase", dao::errDatabaseExists, "Database already exists.");
    // The failed run adds no line, so the list still shows the five from the first run, and Start
    // stays disabled.
    QTest::mouseClick(form_->btnStart(), Qt::LeftButton);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("Run-time error '3204':\nDatabase already exists."));
    QCOMPARE(form_->lstTimeResults()->count(), 5);
    QVERIFY(!form_->btnStart()->isEnabled());
  }

 private:
  // A ListClock with its default single reading: every reading is equal, so every time the form
  // lists is 0.
  testing::ListClock clock_;
  std::unique_ptr<testing::FakeWorld> world_;
  ComPtr<dao::DBEngine> engine_;
  std::unique_ptr<Form1> form_;
};

}  // namespace rapalo

// Builds the application and runs each private slot as a test, with init before and cleanup after
// each, and the _data slot supplying its test's rows.
QTEST_MAIN(rapalo::Form1Test)
#include "Form1_test.moc"
