// varnex-icon: writes the program's picture as the PNG files of the desktop's icon theme, drawn
// by the window's own painting code, so that the installed icon is the window's icon.
//
//   varnex-icon FOLDER SIZE...     writes FOLDER/SIZExSIZE/apps/varnex.png for each SIZE
//
// It needs no display: it paints into images on the offscreen platform.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: varnex-icon FOLDER SIZE...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > 1024) {
      std::fprintf(stderr, "varnex-icon: not a size: %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      varnex::app::PaintAppPicture(painter, QRectF(0, 0, size, size));
    }
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString path = sizeFolder + QStringLiteral("/varnex.png");
    if (!QDir().mkpath(sizeFolder) || !image.save(path, "PNG")) {
      std::fprintf(stderr, "varnex-icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
