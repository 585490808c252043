// A number field with up and down arrows. Its value is its text read as an
// integer, and text that is no integer reads as the minimum; any text may be
// typed. When the field loses the focus, a value outside the limits is
// replaced by the nearer limit.
#pragma once

#include <QSpinBox>
#include <cstdint>

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* Parent = nullptr);

  // The text read as an integer, whether or not it lies within the limits.
  int32_t Value() const;
  // Replaces the text, as typing it would; the focus stays where it is.
  void TypeText(const QString& Text);

 protected:
  QValidator::State validate(QString& Text, int& Position) const override;
  int valueFromText(const QString& Text) const override;
  void fixup(QString& Text) const override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  int32_t ReadText(const QString& Text) const;
  // Puts the value back within the limits and shows it.
  void CheckValue();
};
