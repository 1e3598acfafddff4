#include "profile_art.h"

#include "badge_art.h"
#include "device_art.h"
#include "output_folder.h"
#include "paint_kit.h"
#include "ui/profile_label.h"

namespace skin {

namespace {

// Draws the art into artBox; the strip below stays clear for the label the
// program writes there (each profile's own, see ui/profile_label.h).
QImage compose(const PictureSpec& s, QSize size, const QRectF& artBox) {
  QImage img = makeCanvas(size.width(), size.height(), true);
  QPainter p(&img);
  prepare(p);
  if (isBadge(s.art))
    drawBadge(p, s, artBox);
  else
    drawDevice(p, s, artBox);
  return img;
}

}  // namespace

QImage profileIcon(const PictureSpec& spec) { return compose(spec, ui::kIconSize, ui::kIconArtBox); }

QImage profilePicture(const PictureSpec& spec) {
  return compose(spec, ui::kLargePictureSize, ui::kLargeArtBox);
}

void writeProfilePictures(OutputFolder& out) {
  for (const PictureSpec& spec : pictureTable()) {
    out.png("Icons/" + spec.name + ".png", profileIcon(spec));
    out.png("Format/" + spec.name + ".png", profilePicture(spec));
  }
}

}  // namespace skin
