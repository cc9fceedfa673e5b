/*
 * Keeps a line edit to whole numbers by two gates: keyPressEvent drops unwanted keys through
 * RecordsKeyPasses, and the validator judges the text that would result.
 */
#include "app/records_edit.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "core/window_values.h"

namespace varnex::app {

bool RecordsKeyPasses(const QKeyEvent& event) {
  // Tested before the modifiers, so Ctrl+Backspace passes too.
  if (event.key() == Qt::Key_Backspace)
    return true;
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  // Catches bindings without Ctrl, such as Shift+Insert, which the modifier test lets through.
  if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut))
    return false;
  const QString text = event.text();
  if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
    return true;
  // Keys that type no character move the cursor or delete; they are not typed keys.
  const bool typesCharacter = !text.isEmpty() && text[0].isPrint();
  // Return and Enter type no printable character, so they must be named to be dropped.
  return !typesCharacter && event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter;
}

QValidator::State RecordsValidator::validate(QString& input, int&) const {
  return IsRecordsText(input.toStdString()) ? Acceptable : Invalid;
}

RecordsEdit::RecordsEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new RecordsValidator(this));
}

void RecordsEdit::keyPressEvent(QKeyEvent* event) {
  if (RecordsKeyPasses(*event)) {
    QLineEdit::keyPressEvent(event);
  } else {
    // Accepted though dropped, so the key does not go on to the parent widget.
    event->accept();
  }
}

}  // namespace varnex::app
