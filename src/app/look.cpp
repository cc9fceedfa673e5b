/*
 * Builds each font from an ordered family list, of which Qt takes the first one installed, and
 * sets text colours through the widget's palette.
 */
#include "app/look.h"

#include <QFontInfo>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace varnex::app {

QFont StandardFont() {
  QFont font;
  font.setFamilies(
      {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
  font.setPointSizeF(8.25);
  return font;
}

QFont BoldCaptionFont() {
  QFont font = StandardFont();
  font.setBold(true);
  return font;
}

QFont ProgressFont() {
  QFont font;
  font.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
  font.setPointSizeF(21.75);
  return font;
}

QFont BannerFont() {
  QFont font;
  font.setFamilies({"Impact", "Liberation Sans Narrow", "DejaVu Sans Condensed", "Arial"});
  font.setPointSizeF(48);
  // Impact is heavy by itself; the substitutes need their bold cut to look like it.
  if (QFontInfo(font).family() != "Impact")
    font.setBold(true);
  return font;
}

void SetTextColour(QWidget& widget, const QColor& colour) {
  // The change is made on a copy of the current palette, so the background colours stay; three
  // roles are set because labels, entry fields and buttons draw their text with different ones.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget.setPalette(palette);
}

}  // namespace varnex::app
