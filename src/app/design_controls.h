// The Qt widgets of the window design (core/window_design.h): each control of a page created
// in the design's order, with its name, caption, place, look and accessible name, in the frame
// it stands in. The windows then find their controls by name and bind them to the window values.
#pragma once

#include "core/window_design.h"

class QWidget;

namespace varnex::app {

// Creates the controls of `page` on `pageWidget`, in the design's order (which is also their
// Tab order), and names each control with a buddy after its label.
void CreateControls(design::Page page, QWidget& pageWidget);

// Draws the widget's own text in a colour of the design, chosen against the application's
// palette (design::TextColourOn) now and whenever that palette changes.
void SetTextColour(QWidget& widget, design::Colour colour);

}  // namespace varnex::app
