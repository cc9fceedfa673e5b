#include "app/look.h"

#include <QFontInfo>
#include <QStringList>

#include "core/window_design.h"

namespace varnex::app {
namespace {

QFont FontOf(design::Look look) {
  const design::Face face = design::FaceOf(look);
  QStringList families;
  for (const char* family : face.families)
    families << family;
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(face.points);
  if (face.bold)
    font.setBold(true);
  return font;
}

}  // namespace

QFont StandardFont() {
  return FontOf(design::Look::Standard);
}

QFont BoldCaptionFont() {
  return FontOf(design::Look::Bold);
}

QFont ProgressFont() {
  return FontOf(design::Look::Progress);
}

QFont BannerFont() {
  QFont font = FontOf(design::Look::Banner);
  // Impact is heavy by itself; the substitutes need their bold cut to look like it.
  if (QFontInfo(font).family() != "Impact")
    font.setBold(true);
  return font;
}

}  // namespace varnex::app
