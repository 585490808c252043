// Rapalo's window: a count to type, a Start button and the list of results.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QWidget>

#include "direct/RunSurface.h"
#include "platform/dao/DaoInterfaces.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rapalo {

class RunClock;

// The form's positions and sizes are kept in twips, as the form was laid out;
// the screen shows 15 twips to a pixel.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

class Form1 : public QWidget, private RunSurface {
  Q_OBJECT

 public:
  // engine gives DAO's global engine object, created on first use; it throws
  // the RunError of a failed creation.
  using EngineSource = std::function<dao::DBEngine&()>;

  Form1(EngineSource engine, RunClock& clock, QWidget* parent = nullptr);

  // Puts text into the count's box as typing it would: the box keeps its
  // first six characters, and Start clamps the count as ever.
  void TypeNumRecs(std::string_view text) { SetNumRecsText(text); }

  QLineEdit* txtNumRecs() const { return txtNumRecs_; }
  QPushButton* btnStart() const { return btnStart_; }
  QListWidget* lstTimeResults() const { return lstTimeResults_; }
  QLabel* label1() const { return label1_; }

 signals:
  // A run met an untrapped error: the report for the error box. The run is
  // over; the form stays as the error left it (Start disabled).
  void runFailed(const QString& report);

 private slots:
  void btnStartClick();

 private:
  std::string NumRecsText() const override;
  void SetNumRecsText(std::string_view text) override;
  void SetStartEnabled(bool enabled) override;
  void AddLine(const ResultLine& line) override;

  EngineSource engine_;
  RunClock& clock_;
  QLineEdit* txtNumRecs_;
  QPushButton* btnStart_;
  QListWidget* lstTimeResults_;
  QLabel* label1_;
};

}  // namespace rapalo
