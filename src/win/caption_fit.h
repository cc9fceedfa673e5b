// The size of the window's text on Windows. The places of the window design were drawn for an
// 8-point face (MS Sans Serif 8.25); the system's message font is often wider (Segoe UI 9 points
// on Windows 10 and 11), and a caption wider than its control is cut. The window therefore takes
// the message font's face at the largest height, from the font's own down to three quarters of
// it, at which every fixed caption of the design fits its control at the window's DPI.
#pragma once

#include <windows.h>

#include "core/window_design.h"

namespace varnex::win {

// Whether `control` shows a caption of the design's own that the window must show whole: labels,
// check boxes, option buttons, buttons and frames with a fixed caption in the standard or bold
// look. Labels that wrap and texts the commands write are left out (those show whole as tooltips).
bool HasFixedCaption(const design::Control& control);

// The width in pixels that `control` needs to show its caption whole in the font selected into
// `dc` at `dpi`: the caption's ink, plus the check box and its gap, a button's edges or a frame's
// indent.
int NeededWidth(HDC dc, const design::Control& control, int dpi);

// `font` (the message font at `dpi`) at the largest height, from its own down to three quarters
// of it, at which every fixed caption of the design fits its control, the bold captions in its
// bold cut; at three quarters when none does.
LOGFONTW FittingFont(LOGFONTW font, int dpi);

}  // namespace varnex::win
