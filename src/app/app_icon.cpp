/*
 * Paints one vector picture on a 32 x 32 unit grid and renders it to pixmaps for the icon and
 * other uses. PaintAppPicture maps the grid onto the target and calls the four part painters,
 * which know nothing of the real size; AppPicture runs it on a transparent pixmap, and AppIcon
 * collects two of those. The parts overlap, so the order of the calls decides what hides what.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace varnex::app {
namespace {

// The picture is designed on a grid of 32 x 32 units.
constexpr double kGrid = 32.0;

const QColor kNavy{0, 0, 128};
const QColor kSilver{192, 192, 192};
const QColor kGrey{128, 128, 128};
const QColor kYellow{255, 255, 0};
const QColor kWhite{255, 255, 255};
const QColor kBlack{0, 0, 0};
const QColor kTeal{0, 128, 128};

void PaintReel(QPainter& painter) {
  painter.setPen(QPen(kBlack, 0.8));
  painter.setBrush(kSilver);
  painter.drawEllipse(QPointF(10.5, 10.5), 8.5, 8.5);
  painter.setBrush(kGrey);
  painter.drawEllipse(QPointF(10.5, 10.5), 5.0, 5.0);
  painter.setBrush(kNavy);
  painter.drawEllipse(QPointF(10.5, 10.5), 1.6, 1.6);
  // Three windows of the hub.
  painter.setBrush(kSilver);
  for (const QPointF& hole : {QPointF(10.5, 7.3), QPointF(7.7, 12.1), QPointF(13.3, 12.1)}) {
    painter.drawEllipse(hole, 1.2, 1.2);
  }
}

void PaintTape(QPainter& painter) {
  QPainterPath tape;
  // Starts at the lowest point of the reel, y = 10.5 + 8.5 = 19.0, and ends at x = 18.0, beyond
  // the page's left edge at 16.5, so the page hides the cut end.
  tape.moveTo(10.5, 19.0);
  tape.cubicTo(12.0, 24.0, 15.0, 25.5, 18.0, 24.5);
  tape.lineTo(18.0, 21.5);
  tape.cubicTo(15.5, 22.0, 13.5, 21.0, 12.8, 18.6);
  tape.closeSubpath();
  painter.setPen(QPen(kBlack, 0.6));
  painter.setBrush(kTeal);
  painter.drawPath(tape);
}

void PaintPage(QPainter& painter) {
  painter.setPen(QPen(kBlack, 0.8));
  painter.setBrush(kWhite);
  painter.drawPolygon(
      QPolygonF({{16.5, 12.5}, {26.5, 12.5}, {30.5, 16.5}, {30.5, 31.0}, {16.5, 31.0}}));
  // The folded corner.
  painter.setBrush(kSilver);
  painter.drawPolygon(QPolygonF({{26.5, 12.5}, {26.5, 16.5}, {30.5, 16.5}}));
  // Lines of text.
  painter.setPen(QPen(kNavy, 1.2, Qt::SolidLine, Qt::FlatCap));
  // Five lines, at y = 19.0, 21.6, 24.2, 26.8 and 29.4; the first ends at 25.0, the last at 24.0
  // and the others at 28.5.
  for (double y = 19.0; y < 30.0; y += 2.6) {
    const double end = y < 20.0 ? 25.0 : (y > 28.0 ? 24.0 : 28.5);
    painter.drawLine(QPointF(18.5, y), QPointF(end, y));
  }
}

void PaintArrow(QPainter& painter) {
  painter.setPen(QPen(kBlack, 0.7));
  painter.setBrush(kYellow);
  painter.drawPolygon(QPolygonF(
      {{19.0, 3.0}, {25.0, 3.0}, {25.0, 0.8}, {30.0, 5.2}, {25.0, 9.6}, {25.0, 7.4}, {19.0, 7.4}}));
}

}  // namespace

void PaintAppPicture(QPainter& painter, const QRectF& target) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(target.topLeft());
  // Pen widths scale too: at 16 x 16 a unit is half a pixel.
  painter.scale(target.width() / kGrid, target.height() / kGrid);
  PaintTape(painter);
  PaintReel(painter);
  PaintPage(painter);
  PaintArrow(painter);
  painter.restore();
}

QPixmap AppPicture(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  PaintAppPicture(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  icon.addPixmap(AppPicture(QSize(16, 16)));
  icon.addPixmap(AppPicture(QSize(32, 32)));
  return icon;
}

}  // namespace varnex::app
