// Texts that may not fit their control: a label that shows its text elided when it is wider
// than the label, with the whole text as its tooltip, and edit boxes whose tooltip is their
// whole text while it is cut. The controls keep their size; the text itself never changes.
#pragma once

#include <QLabel>
#include <QString>

class QLineEdit;
class QPaintEvent;
class QResizeEvent;

namespace varnex::app {

class FittedLabel final : public QLabel {
 public:
  FittedLabel(QWidget* parent, Qt::TextElideMode elideMode);

  // Shows `text`; text() stays the whole text, also when the label shows it elided.
  void SetWholeText(const QString& text);
  // A tooltip line shown whether the text fits or not, below the whole text when that is cut;
  // empty for none.
  void SetNote(const QString& note);
  // The width the whole text takes, and whether the label is narrower.
  int NeededWidth() const;
  bool IsCut() const;
  // Sets the tooltip again for the label's present size.
  void RefreshToolTip();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Qt::TextElideMode elideMode_;
  QString note_;
};

// Keeps the tooltip of `edit` its whole text while the text is wider than the box shows.
void ShowWholeTextWhenCut(QLineEdit& edit);

}  // namespace varnex::app
