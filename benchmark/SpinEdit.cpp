/*
 * Gives TSpinEdit its loose reading of text. Value, validate, valueFromText and fixup all read the
 * text through ReadText, where anything toInt rejects counts as the minimum. Typing is never
 * blocked, and the value is brought into range only by fixup or when the focus leaves.
 */
#include "benchmark/SpinEdit.h"

#include <QLineEdit>
#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* Parent) : QSpinBox(Parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int32_t TSpinEdit::Value() const { return ReadText(lineEdit()->text()); }

void TSpinEdit::TypeText(const QString& Text) { lineEdit()->setText(Text); }

int32_t TSpinEdit::ReadText(const QString& Text) const {
  bool IsNumber = false;
  const int32_t Number = Text.toInt(&IsNumber, 10);
  return IsNumber ? Number : minimum();
}

QValidator::State TSpinEdit::validate(QString& Text, int& /*Position*/) const {
  const int32_t Number = ReadText(Text);
  // Never Invalid: what does not read as a number in range is fixed up later.
  return Number >= minimum() && Number <= maximum() && Text.trimmed() == textFromValue(Number)
             ? QValidator::Acceptable
             : QValidator::Intermediate;
}

int TSpinEdit::valueFromText(const QString& Text) const { return ReadText(Text); }

void TSpinEdit::fixup(QString& Text) const {
  Text = textFromValue(std::clamp(ReadText(Text), minimum(), maximum()));
}

void TSpinEdit::focusOutEvent(QFocusEvent* Event) {
  // The value is clamped before the base handler runs, so the spin box finishes editing with the
  // limited value.
  CheckValue();
  QSpinBox::focusOutEvent(Event);
}

void TSpinEdit::CheckValue() {
  const int32_t Limited = std::clamp(Value(), minimum(), maximum());
  setValue(Limited);
  // Replaces the typed text with the limited value's text; with a maximum of 100000, "250000" is
  // shown as "100000".
  lineEdit()->setText(textFromValue(Limited));
}
