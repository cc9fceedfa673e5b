// The program's picture: a reel of switch tape unwinding into a page of text, drawn in the
// sixteen colours of the classic palette. It is the window icon (16 and 32 pixels) and, stretched,
// the picture of the "About" page.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;
class QRectF;

namespace varnex::app {

// Paints the picture stretched into `target` (the width and height scale apart).
void PaintAppPicture(QPainter& painter, const QRectF& target);

// The picture at `size`, on a transparent ground.
QPixmap AppPicture(const QSize& size);

// The window icon, in 16 x 16 and 32 x 32.
QIcon AppIcon();

}  // namespace varnex::app
