#pragma once
// The label under a profile picture. The pictures of Icons/ and Format/ hold
// only the drawing; the program writes each profile's own label (its
// ShortName) into the strip left free below it, so profiles that share a
// picture still read differently. Main thread only.
#include <QPixmap>
#include <QRectF>
#include <QString>

namespace ui {

// Where the drawing and the label sit in a menu icon (80 x 100) and in a
// large picture (200 x 230). The picture generator draws into the art boxes.
inline constexpr QSize kIconSize{80, 100};
inline constexpr QRectF kIconArtBox{4, 3, 72, 68};
inline constexpr QRectF kIconLabelBox{0, 72, 80, 28};
inline constexpr QSize kLargePictureSize{200, 230};
inline constexpr QRectF kLargeArtBox{14, 8, 172, 170};
inline constexpr QRectF kLargeLabelBox{4, 184, 192, 44};

// `art` with `label` written under it, word-wrapped into at most two lines
// and shrunk to fit the label strip. A null `art` gives a transparent
// picture of the usual size with the label alone.
QPixmap LabelledIcon(const QPixmap& art, const QString& label);
QPixmap LabelledPicture(const QPixmap& art, const QString& label);

// The font size (pixels) and the lines `label` takes in a strip `box` wide
// and high, between `max_px` and `min_px`; the last line is elided when
// even `min_px` does not fit.
struct LabelLayout {
  int PixelSize = 0;
  QStringList Lines;
};
LabelLayout LayOutLabel(const QString& label, const QRectF& box, int max_px, int min_px);

}  // namespace ui
