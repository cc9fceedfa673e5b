// varnex-icon: writes the program's picture as the PNG files of the desktop's icon theme, or as
// the Windows icon of varnex.exe, drawn by the window's own painting code, so that the installed
// icon is the window's icon.
//
//   varnex-icon FOLDER SIZE...        writes FOLDER/SIZExSIZE/apps/varnex.png for each SIZE
//   varnex-icon --ico FILE SIZE...    writes FILE, a Windows icon with one image per SIZE
//
// It needs no display: it paints into images on the offscreen platform. The Windows icon holds
// each size as a 32-bit image with its mask, the form every Windows version reads; the file of
// the Windows build, packaging/windows/varnex.ico, is made by it (a test checks that it is).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdio>
#include <vector>

#include "app/app_icon.h"

namespace {

QImage Picture(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    varnex::app::PaintAppPicture(painter, QRectF(0, 0, size, size));
  }
  return image;
}

void PutLittleEndian(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of an icon file: a BITMAPINFOHEADER of twice the height, the pixels bottom row
// first in BGRA, then the mask of one bit per pixel (set where the picture is transparent), each
// row padded to 4 bytes.
QByteArray IconImage(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int size = image.width();
  QByteArray out;
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<quint32>(size), 4);
  PutLittleEndian(out, static_cast<quint32>(2 * size), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 32, 2);
  for (int i = 0; i < 6; ++i)
    PutLittleEndian(out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x)
      PutLittleEndian(out, image.pixel(x, y), 4);
  }
  const int maskRow = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    QByteArray row(maskRow, '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(row);
  }
  return out;
}

bool WriteIconFile(const QString& path, const std::vector<int>& sizes) {
  QByteArray head;
  PutLittleEndian(head, 0, 2);
  PutLittleEndian(head, 1, 2);
  PutLittleEndian(head, static_cast<quint32>(sizes.size()), 2);
  QByteArray images;
  quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
  for (const int size : sizes) {
    const QByteArray image = IconImage(Picture(size));
    head.append(static_cast<char>(size >= 256 ? 0 : size));
    head.append(static_cast<char>(size >= 256 ? 0 : size));
    PutLittleEndian(head, 0, 2);  // no palette, reserved
    PutLittleEndian(head, 1, 2);  // planes
    PutLittleEndian(head, 32, 2);
    PutLittleEndian(head, static_cast<quint32>(image.size()), 4);
    PutLittleEndian(head, offset, 4);
    offset += static_cast<quint32>(image.size());
    images.append(image);
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(head + images) == head.size() + images.size();
}

bool WriteThemeFile(const QString& folder, int size) {
  const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
  return QDir().mkpath(sizeFolder) && Picture(size).save(sizeFolder + "/varnex.png", "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  const bool icon = argc >= 2 && QByteArray(argv[1]) == "--ico";
  const int first = icon ? 3 : 2;
  if (argc <= first) {
    std::fprintf(stderr,
                 "usage: varnex-icon FOLDER SIZE...\n       varnex-icon --ico FILE SIZE...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString target = QString::fromLocal8Bit(argv[first - 1]);
  std::vector<int> sizes;
  for (int i = first; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > (icon ? 256 : 1024)) {
      std::fprintf(stderr, "varnex-icon: not a size: %s\n", argv[i]);
      return 2;
    }
    sizes.push_back(size);
  }
  if (icon) {
    if (!WriteIconFile(target, sizes)) {
      std::fprintf(stderr, "varnex-icon: cannot write %s\n", qPrintable(target));
      return 1;
    }
    return 0;
  }
  for (const int size : sizes) {
    if (!WriteThemeFile(target, size)) {
      std::fprintf(stderr, "varnex-icon: cannot write the %d pixel icon in %s\n", size,
                   qPrintable(target));
      return 1;
    }
  }
  return 0;
}
