/*
 * Paints the pictures a task list row is assembled from, one function per kind of picture, each on
 * its own canvas at fixed pixel coordinates. Flags and arguments pick the variant, so the current,
 * downloading, checked and mask versions share one drawing routine and stay aligned. writeRowArt
 * at the end calls them and hands each image to the output folder with its Skin name. No state
 * passes between the functions, so the order of those calls is free.
 */
#include "row_art.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "glyphs.h"
#include "output_folder.h"
#include "paint_kit.h"

namespace skin {

namespace {

constexpr int kRowWidth = 716, kRowHeight = 104;
// Thumbnail area in row coordinates: x 3 to 133, y 2 to 101. rowBackground puts its placeholder
// here and doneMark takes its canvas size from it, but the disc, tick and text in doneMark sit at
// literal positions and must be moved by hand if this changes.
const QRectF kThumb(3, 2, 130, 99);

// One row card; current rows are tinted and edged in the accent, rows of a
// download in progress carry a faint download mark.
QImage rowBackground(bool current, bool downloading) {
  QImage img = makeCanvas(kRowWidth, kRowHeight, false, palette::surface);
  QPainter p(&img);
  prepare(p);
  // The half-pixel offsets centre a 1-pixel outline on whole pixels, which keeps it crisp: the
  // card runs from 0.5 to 715.5 across and from 1.5 to 102.5 down.
  const QRectF card(0.5, 1.5, kRowWidth - 1, kRowHeight - 3);
  p.setPen(QPen(current ? palette::accent : palette::divider, current ? 1.2 : 1));
  // Current wins over downloading for both edge and fill; a row that is both still gets the
  // download glyphs further down.
  p.setBrush(current ? QColor(0xF1, 0xF6, 0xFE)
                     : (downloading ? QColor(0xFA, 0xFB, 0xFD) : palette::surface));
  p.drawRoundedRect(card, 8, 8);
  // Placeholder under the thumbnail, for sources that have none.
  p.setPen(Qt::NoPen);
  p.setBrush(palette::track);
  p.drawRoundedRect(kThumb.adjusted(1, 1, -1, -1), 6, 6);
  drawGlyph(p, downloading ? Glyph::Download : Glyph::Film,
            QRectF(kThumb.center().x() - 16, kThumb.center().y() - 16, 32, 32), palette::disabled, 2);
  if (downloading)
    drawGlyph(p, Glyph::Download, QRectF(628, 14, 56, 56), palette::divider, 3);
  else {
    p.setPen(QPen(palette::divider, 1));
    p.drawLine(QPointF(460.5, 30), QPointF(460.5, 72));
  }
  return img;
}

QImage checkBox(bool checked) {
  QImage img = makeCanvas(18, 18, true);
  QPainter p(&img);
  prepare(p);
  const QRectF box(1, 1, 16, 16);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(palette::accent);
    p.drawRoundedRect(box, 4, 4);
    drawGlyph(p, Glyph::Check, box.adjusted(1.5, 1.5, -1.5, -1.5), Qt::white, 2.2);
  } else {
    p.setPen(QPen(QColor(0xA9, 0xB2, 0xBE), 1.4));
    p.setBrush(Qt::white);
    // The outline straddles its path, so the box is pulled in by half a pixel: with a 1.4 pen the
    // outer edge lands at 0.8 and 17.2, inside the 18-pixel canvas and close to the filled
    // variant's 1 and 17.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  return img;
}

// The play overlay covers the thumbnail; mask is white where it shows.
QImage playOverlay(bool mask) {
  const int w = 128, h = 98;
  QImage img = mask ? makeCanvas(w, h, false, Qt::black) : makeCanvas(w, h, true);
  QPainter p(&img);
  prepare(p);
  const QPointF c(w / 2.0, h / 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(mask ? QColor(Qt::white) : QColor(20, 28, 40, 150));
  p.drawEllipse(c, 23, 23);
  // The mask can stop here because what follows adds nothing to the shape: the ring has radius 22
  // and a 2-pixel pen, so it reaches 23, the radius of the disc already drawn.
  if (mask) return img;
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 22, 22);
  drawGlyph(p, Glyph::Play, QRectF(c.x() - 11, c.y() - 12, 24, 24), Qt::white, 0);
  return img;
}

QImage closeMark() {
  QImage img = makeCanvas(17, 17, true);
  QPainter p(&img);
  prepare(p);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x7D, 0x87, 0x96));
  p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
  drawGlyph(p, Glyph::Close, QRectF(3, 3, 11, 11), Qt::white, 1.7);
  return img;
}

QImage doneMark() {
  QImage img = makeCanvas(int(kThumb.width()), int(kThumb.height()), true);
  QPainter p(&img);
  prepare(p);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::accentSoft);
  p.drawRoundedRect(QRectF(img.rect()).adjusted(1, 1, -1, -1), 6, 6);
  p.setBrush(palette::accent);
  p.drawEllipse(QPointF(65, 42), 24, 24);
  drawGlyph(p, Glyph::Check, QRectF(49, 26, 32, 32), Qt::white, 3.2);
  p.setPen(palette::accentPressed);
  p.setFont(uiFont(14, QFont::Bold));
  p.drawText(QRectF(0, 70, 130, 22), Qt::AlignCenter, "Done");
  return img;
}

// A drop-down box of the row: a glyph at the left, room for the text, an arrow.
QImage dropBox(int width, Glyph glyph) {
  QImage img = makeCanvas(width, 20, true);
  QPainter p(&img);
  prepare(p);
  p.setPen(QPen(palette::border, 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 19), 4, 4);
  drawGlyph(p, glyph, QRectF(3, 3, 14, 14), palette::accent, 1.5);
  // Placed from the right edge so the arrow follows the width: in the 138-pixel box it spans 121
  // to 135, leaving x 17 to 121 for the text.
  drawGlyph(p, Glyph::ChevronDown, QRectF(width - 17, 3, 14, 14), palette::muted, 1.6);
  return img;
}

// Four 26 x 21 frames: normal, hover, pressed, lit.
QImage editStrip(Glyph glyph) {
  QImage img = makeCanvas(4 * 26, 21, true);
  QPainter p(&img);
  prepare(p);
  // The index both picks the colours and places the frame, so pressed (2) starts at x 52. State 0
  // has no branch and keeps the default colours.
  for (int state = 0; state < 4; ++state) {
    const QRectF face(state * 26 + 0.5, 0.5, 25, 20);
    QColor fill = Qt::white, edge = palette::border, ink = palette::muted;
    if (state == 1) {
      fill = palette::accentSoft;
      edge = palette::accent;
      ink = palette::accent;
    } else if (state == 2) {
      fill = palette::accentSoftPressed;
      edge = palette::accentPressed;
      ink = palette::accentPressed;
    } else if (state == 3) {
      fill = palette::accent;
      edge = palette::accent;
      ink = Qt::white;
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(face, 4, 4);
    drawGlyph(p, glyph,
              QRectF(face.center().x() - 7.5, face.center().y() - 7.5 + (state == 2 ? 0.5 : 0), 15, 15), ink,
              1.5);
  }
  return img;
}

// Shown instead of the edit buttons where editing is not allowed.
QImage editUnavailable() {
  QImage img = makeCanvas(88, 17, true);
  QPainter p(&img);
  prepare(p);
  int x = 0;
  for (Glyph g : {Glyph::Scissors, Glyph::Crop, Glyph::Sparkle}) {
    // The 33-pixel step puts the glyphs at x 6, 39 and 72. The last one ends at 87 on an 88-pixel
    // canvas, so another glyph needs a wider one.
    drawGlyph(p, g, QRectF(x + 6, 1, 15, 15), palette::disabled, 1.4);
    x += 33;
  }
  return img;
}

QImage conversionProgress() {
  QImage img = makeCanvas(563, 52, false);
  QPainter p(&img);
  QLinearGradient g(0, 0, 563, 0);
  g.setColorAt(0, QColor(0xCF, 0xE3, 0xFC));
  g.setColorAt(1, QColor(0x9E, 0xC6, 0xF7));
  p.fillRect(img.rect(), g);
  // Soft diagonal stripes so the strip reads as progress when stretched.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  // Each band shifts 52 pixels over a height of 52, a 45 degree slant, and is 13 wide every 26, so
  // stripes and gaps are equal. Starting at -52 makes the first band meet the top edge at x 0 to
  // 13; starting at 0 would leave the upper left corner bare.
  for (int x = -52; x < 563; x += 26) {
    QPainterPath band;
    band.moveTo(x, 52);
    band.lineTo(x + 13, 52);
    band.lineTo(x + 65, 0);
    band.lineTo(x + 52, 0);
    band.closeSubpath();
    p.drawPath(band);
  }
  return img;
}

QImage downloadProgress() {
  QImage img = makeCanvas(449, 8, true);
  QPainter p(&img);
  prepare(p);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::accent);
  p.drawRoundedRect(QRectF(0, 0, 449, 8), 4, 4);
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawRoundedRect(QRectF(2, 1, 445, 3), 1.5, 1.5);
  return img;
}

}  // namespace

void writeRowArt(OutputFolder& out) {
  // The number in the name stands for the two flags: 1 neither, 2 current, 3 downloading, 4 both.
  out.png("Skin/list_1.png", rowBackground(false, false));
  out.png("Skin/list_2.png", rowBackground(true, false));
  out.png("Skin/list_3.png", rowBackground(false, true));
  out.png("Skin/list_4.png", rowBackground(true, true));
  out.png("Skin/check_true.png", checkBox(true));
  out.png("Skin/check_false.png", checkBox(false));
  out.png("Skin/play_image.png", playOverlay(false));
  out.png("Skin/play_mask_image.png", playOverlay(true));
  // The same picture as play_mask_image under a second name, so a change to the mask reaches both.
  out.png("Skin/list_mask.png", playOverlay(true));
  out.png("Skin/Image_close.png", closeMark());
  out.png("Skin/Image_done.png", doneMark());
  out.png("Skin/Image_audio.png", dropBox(138, Glyph::Note));
  out.png("Skin/Image_sub.png", dropBox(128, Glyph::Subtitle));
  out.png("Skin/Image_clip.png", editStrip(Glyph::Scissors));
  out.png("Skin/Image_crop.png", editStrip(Glyph::Crop));
  out.png("Skin/Image_effect.png", editStrip(Glyph::Sparkle));
  out.png("Skin/Image_edit_no.png", editUnavailable());
  out.png("Skin/task_progress.png", conversionProgress());
  out.png("Skin/Progress_image.png", downloadProgress());
}

}  // namespace skin
