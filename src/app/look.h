// The look of the Varnex windows: the faces and sizes of their text, from the window design
// (core/window_design.h). Each face is named with close substitutes, so a desktop without the
// Windows faces still shows the window in the same proportions (Liberation Sans has the metrics
// of Arial).
#pragma once

#include <QFont>

namespace varnex::app {

// The windows' standard face, MS Sans Serif 8.25 points.
QFont StandardFont();
// The standard face in bold: captions of rows and of the "Report" frames.
QFont BoldCaptionFont();
// Arial 21.75 points: the percentage beside the Extract Data button.
QFont ProgressFont();
// Impact 48 points, or a bold condensed face: the "VARNEX" letters.
QFont BannerFont();

}  // namespace varnex::app
