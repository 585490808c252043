/*
 * Builds the benchmark window in fixed pixel positions and wires its Start button to a speed-test
 * run. It also picks a font so that the label's caption fits the label's width. A click goes
 * through ShowingExceptions, which turns any exception into a call of the error box. From there it
 * reaches btnStartClick, which reads the spin edit and calls RunTest. RunTest keeps the button
 * disabled for the length of the run and hands RunSpeedTest the form's clock, with AddLine as the
 * sink. AddLine lists each result line and then passes it to the observer, if one is set.
 */
#include "benchmark/Unit1.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "benchmark/SpinEdit.h"

namespace {

constexpr int FormLeft = 321;
constexpr int FormTop = 303;
constexpr int ClientWidth = 416;
constexpr int ClientHeight = 193;
constexpr int ItemHeight = 13;
constexpr int FontPixels = 11;  // 8 points at 96 pixels per inch
// Shared by the font fitting and the label's geometry, so the caption is measured against the
// width it is drawn in.
constexpr int LabelWidth = 197;

// "MS Sans Serif" where the machine has it; otherwise a face of close metrics,
// its letters set closer where needed so that Caption fits in Width pixels as
// it does in "MS Sans Serif" (Liberation Sans needs a tenth of a pixel less
// per letter; DejaVu Sans, the common default, would need half a pixel).
QFont FormFont(const QString& Caption, int Width) {
  QFont Font;
  // The first family the font database knows wins; if none is known, Font keeps its default
  // family.
  for (const char* Family : {"MS Sans Serif", "Liberation Sans", "Arimo", "Arial", "Helvetica"}) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(Family))) {
      Font.setFamily(QString::fromLatin1(Family));
      break;
    }
  }
  Font.setPixelSize(FontPixels);
  // Measured against Width - 1, which keeps one pixel spare. For example, if the 39-letter caption
  // measures 198.0 px against a width of 197, Excess is 2.0 and each letter is set about 0.051 px
  // closer.
  const qreal Excess = QFontMetricsF(Font).horizontalAdvance(Caption) - (Width - 1);
  if (Excess > 0)
    Font.setLetterSpacing(QFont::AbsoluteSpacing, -Excess / static_cast<qreal>(Caption.size()));
  return Font;
}

// Restores the Start button on every way out of a run.
class TButtonDisabled {
 public:
  // Disables the button on construction; the destructor enables it again, whether the run returns
  // or throws.
  explicit TButtonDisabled(QPushButton& Button) : FButton(Button) { FButton.setEnabled(false); }
  ~TButtonDisabled() { FButton.setEnabled(true); }
  TButtonDisabled(const TButtonDisabled&) = delete;
  TButtonDisabled& operator=(const TButtonDisabled&) = delete;

 private:
  QPushButton& FButton;
};

}  // namespace

// The window flags leave out the maximize button, which matches the fixed size set below.
TForm1::TForm1(TErrorBox ErrorBox, QWidget* Parent)
    : QWidget(Parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint),
      btnStart(new QPushButton(QStringLiteral("Start"), this)),
      lstTimeResults(new QListWidget(this)),
      SpinEdit1(new TSpinEdit(this)),
      Label1(new QLabel(QStringLiteral("Enter Number of Records To Use In Test:"), this)),
      FErrorBox(std::move(ErrorBox)) {
  // An empty ErrorBox is replaced by a modal critical box, so FErrorBox is always callable
  // afterwards.
  if (!FErrorBox) {
    FErrorBox = [this](const QString& Message) {
      QMessageBox::critical(this, QStringLiteral("Tempix"), Message);
    };
  }
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Norlan: Korbel database development the way it should be."));
  // Set on the form so that every child inherits it; the caption that is measured is Label1's own
  // text.
  setFont(FormFont(Label1->text(), LabelWidth));
  move(FormLeft, FormTop);
  // A fixed size sets the minimum size equal to the maximum, so the user cannot resize the window.
  setFixedSize(ClientWidth, ClientHeight);

  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnStart->setGeometry(8, 72, 75, 25);

  lstTimeResults->setObjectName(QStringLiteral("lstTimeResults"));
  lstTimeResults->setGeometry(88, 8, 321, 153);
  // Unsorted, the lines stay in the order the stages report them.
  lstTimeResults->setSortingEnabled(false);
  // Together with the 13-pixel size hint in AddLine, this gives every row the same height.
  lstTimeResults->setUniformItemSizes(true);

  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setGeometry(208, 168, 121, 22);
  // The arrows move in steps of 1000 within 1000 to 100000, starting at 10000.
  SpinEdit1->setRange(1000, 100000);
  SpinEdit1->setSingleStep(1000);
  SpinEdit1->setValue(10000);

  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 176, LabelWidth, 13);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  setTabOrder(btnStart, lstTimeResults);
  setTabOrder(lstTimeResults, SpinEdit1);

  // Every click passes through ShowingExceptions, so no exception leaves the Qt slot; the button
  // itself is passed as the unused sender.
  connect(btnStart, &QPushButton::clicked, this,
          [this] { ShowingExceptions([this] { btnStartClick(btnStart); }); });
}

void TForm1::btnStartClick(QObject* /*Sender*/) { RunTest(SpinEdit1->Value()); }

void TForm1::RunTest(int32_t Records) {
  // Declared before the run so that its destructor re-enables Start after RunSpeedTest returns or
  // throws.
  const TButtonDisabled Running(*btnStart);
  RunSpeedTest(Records, [this](const TResultLine& Line) { AddLine(Line); }, FClock);
}

void TForm1::TypeRecords(const QString& Text) {
  SpinEdit1->TypeText(Text);
  // Sending the focus-out event directly makes the spin edit apply its parsing and limits, without
  // the spin edit needing to have the focus.
  QFocusEvent FocusOut(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(SpinEdit1, &FocusOut);
}

bool TForm1::ShowingExceptions(const std::function<void()>& Action) {
  try {
    Action();
    return true;
  } catch (const std::exception& E) {
    // The exception's text is taken as UTF-8.
    FErrorBox(QString::fromUtf8(E.what()));
  } catch (...) {
    FErrorBox(QStringLiteral("Unknown exception."));
  }
  // Reached only after one of the handlers has shown its message.
  return false;
}

void TForm1::SetResultObserver(TResultSink Observer) { FObserver = std::move(Observer); }

void TForm1::AddLine(const TResultLine& Line) {
  auto* Item = new QListWidgetItem(QString::fromStdString(Line.Text), lstTimeResults);
  // A zero width leaves the width to the list; only the 13-pixel height is fixed.
  Item->setSizeHint(QSize(0, ItemHeight));
  // The observer sees each line only after it has been added to the list.
  if (FObserver)
    FObserver(Line);
}
