// The "No of Records" box txtRec: a line edit that takes digits and Backspace from the
// keyboard and discards every other typed key, shortcuts such as paste included. Text that
// arrives otherwise (the context menu's paste, a drop) is refused unless it is a whole number
// of 0 to kRecordsMost (core/window_values.h), and the box then keeps its text.
#pragma once

#include <QLineEdit>
#include <QValidator>

class QKeyEvent;

namespace varnex::app {

// Whether a key typed into the records box reaches it.
bool RecordsKeyPasses(const QKeyEvent& event);

class RecordsValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

class RecordsEdit final : public QLineEdit {
 public:
  explicit RecordsEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace varnex::app
