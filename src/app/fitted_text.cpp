/*
 * Shows texts that may be wider than their control and puts the whole text in the tooltip while it
 * is cut. The label compares the text's width with its contents rectangle, both to paint and to
 * build the tooltip, which it rebuilds on SetWholeText, SetNote and a resize; a plain setText
 * needs RefreshToolTip after it. For a line edit the same check hangs on its textChanged signal,
 * with the room worked out from the style.
 */
#include "app/fitted_text.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace varnex::app {

FittedLabel::FittedLabel(QWidget* parent, Qt::TextElideMode elideMode)
    : QLabel(parent), elideMode_(elideMode) {
  setTextFormat(Qt::PlainText);
}

void FittedLabel::SetWholeText(const QString& text) {
  setText(text);
  RefreshToolTip();
}

void FittedLabel::SetNote(const QString& note) {
  note_ = note;
  RefreshToolTip();
}

int FittedLabel::NeededWidth() const {
  return fontMetrics().horizontalAdvance(text());
}

bool FittedLabel::IsCut() const {
  return NeededWidth() > contentsRect().width();
}

void FittedLabel::paintEvent(QPaintEvent* event) {
  if (!IsCut()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect room = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), elideMode_, room.width());
  // Only the drawn string is shortened; text() keeps the whole, which NeededWidth measures.
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  RefreshToolTip();
}

void FittedLabel::RefreshToolTip() {
  QStringList lines;
  if (IsCut())
    lines << text();
  if (!note_.isEmpty())
    lines << note_;
  const QString tip = lines.join('\n');
  if (toolTip() != tip)
    setToolTip(tip);
}

namespace {

// The width a line edit has for its text: its inside less its frame and margins.
int TextRoomOf(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // The style takes the frame off SE_LineEditContents by this width, so it is set first.
  option.lineWidth =
      edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  constexpr int kInnerMargin = 2;  // QLineEdit's own space on each side of the text
  return contents.width() - margins.left() - margins.right() - 2 * kInnerMargin;
}

void UpdateEditToolTip(QLineEdit& edit) {
  const bool cut = edit.fontMetrics().horizontalAdvance(edit.text()) > TextRoomOf(edit);
  const QString tip = cut ? edit.text() : QString();
  if (edit.toolTip() != tip)
    edit.setToolTip(tip);
}

}  // namespace

void ShowWholeTextWhenCut(QLineEdit& edit) {
  // The edit is also the context object, so the connection ends with it.
  QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                   [&edit](const QString&) { UpdateEditToolTip(edit); });
  UpdateEditToolTip(edit);
}

}  // namespace varnex::app
