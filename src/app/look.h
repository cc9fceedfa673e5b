// The look of the Varnex windows: the faces, sizes and colours of their text. Each face is
// named with close substitutes, so a desktop without the Windows faces still shows the
// window in the same proportions (Liberation Sans has the metrics of Arial).
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace varnex::app {

// Labels of the status lines and the Basic Information values.
inline const QColor kDarkBlue{0, 0, 192};
// The "VARNEX" letters of the "About" page.
inline const QColor kBannerBlue{0, 0, 255};

// The windows' standard face, MS Sans Serif 8.25 points.
QFont StandardFont();
// The standard face in bold: captions of rows and of the "Report" frames.
QFont BoldCaptionFont();
// Arial 21.75 points: the percentage beside the Extract Data button.
QFont ProgressFont();
// Impact 48 points, or a bold condensed face: the "VARNEX" letters.
QFont BannerFont();

// Draws the widget's own text (labels, check boxes, group box captions) in `colour`.
void SetTextColour(QWidget& widget, const QColor& colour);

}  // namespace varnex::app
