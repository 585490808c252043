/*
 * Builds the fixed-size window and places its four child widgets from twip coordinates. It also
 * implements RunSurface over them, so that RunSpeedTest reads the count from the text box, enables
 * or disables Start and appends result lines to the list. A click on Start fetches the engine and
 * runs the test. A RunError or an allocation failure becomes a report sent out through runFailed
 * instead of escaping the slot.
 */
#include "direct/Form1.h"

#include <new>
#include <utility>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "direct/RunError.h"
#include "direct/TimedRun.h"

namespace rapalo {
namespace {

// Each value is converted on its own with truncating division, for example 3960 → 264 and 1575 →
// 105 pixels.
QRect TwipsRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

// Every child widget gets this form as its Qt parent, so Qt deletes them with the form and the
// stored raw pointers own nothing.
Form1::Form1(EngineSource engine, RunClock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      engine_(std::move(engine)),
      clock_(clock),
      txtNumRecs_(new QLineEdit(this)),
      btnStart_(new QPushButton(tr("Start"), this)),
      lstTimeResults_(new QListWidget(this)),
      label1_(new QLabel(tr("Enter The Number Of Records To Use In This Test:"), this)) {
  setObjectName("Form1");
  setWindowTitle(tr("DAO Speed Test LB"));
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  setFont(font);
  move(TwipsToPixels(1770), TwipsToPixels(3075));
  setFixedSize(TwipsToPixels(6825), TwipsToPixels(3030));

  txtNumRecs_->setObjectName("txtNumRecs");
  txtNumRecs_->setGeometry(TwipsRect(3960, 2280, 1575, 495));
  txtNumRecs_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // QLineEdit truncates setText to this length as well as typing, so the box holds no more
  // characters than HeadlessSurface keeps when limited.
  txtNumRecs_->setMaxLength(kNumRecsMaxLength);
  txtNumRecs_->setText("0");

  btnStart_->setObjectName("btnStart");
  btnStart_->setGeometry(TwipsRect(120, 840, 1095, 375));
  connect(btnStart_, &QPushButton::clicked, this, &Form1::btnStartClick);

  lstTimeResults_->setObjectName("lstTimeResults");
  lstTimeResults_->setGeometry(TwipsRect(1320, 120, 5415, 2010));
  // Sorting stays off so the lines appear in the order AddLine adds them.
  lstTimeResults_->setSortingEnabled(false);

  label1_->setObjectName("Label1");
  label1_->setGeometry(TwipsRect(120, 2400, 3735, 255));
}

void Form1::btnStartClick() {
  try {
    // engine_() is called inside the try, so a RunError from a failed engine creation is reported
    // the same way as a failed run.
    RunSpeedTest(engine_(), *this, clock_);
  } catch (const RunError& error) {
    emit runFailed(QString::fromStdString(error.Report()));
  } catch (const std::bad_alloc&) {
    // Running out of memory has no RunError of its own, so the report comes from OutOfMemoryError.
    emit runFailed(QString::fromStdString(OutOfMemoryError().Report()));
  }
}

std::string Form1::NumRecsText() const { return txtNumRecs_->text().toStdString(); }

void Form1::SetNumRecsText(std::string_view text) {
  txtNumRecs_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Form1::SetStartEnabled(bool enabled) { btnStart_->setEnabled(enabled); }

void Form1::AddLine(const ResultLine& line) { lstTimeResults_->addItem(QString::fromStdString(line.text)); }

}  // namespace rapalo
