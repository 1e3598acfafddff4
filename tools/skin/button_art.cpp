#include "button_art.h"

#include <QFontMetricsF>
#include <functional>

#include "output_folder.h"
#include "paint_kit.h"

namespace skin {

QColor titleBandColour() { return palette::accent; }

QImage titleButton(QSize size, Glyph glyph, ButtonState state) {
  QImage img = makeCanvas(size.width(), size.height(), false, titleBandColour());
  QPainter p(&img);
  prepare(p);
  const QRectF face = QRectF(img.rect()).adjusted(2, 2, -2, -2);
  p.setPen(Qt::NoPen);
  // Normal and Disabled draw no face, so the plain band colour shows behind the glyph.
  if (state == ButtonState::Hover) {
    p.setBrush(QColor(255, 255, 255, 56));
    p.drawRoundedRect(face, 4, 4);
  } else if (state == ButtonState::Pressed) {
    p.setBrush(palette::accentPressed);
    p.drawRoundedRect(face, 4, 4);
  }
  const qreal g = 16;
  // Centres a 16 px glyph: on a 43 x 26 button the box starts at 13.5, 5. A press moves it down by
  // 1 px.
  const QRectF box(size.width() / 2.0 - g / 2, size.height() / 2.0 - g / 2, g, g);
  const QColor ink = state == ButtonState::Disabled ? QColor(255, 255, 255, 110) : Qt::white;
  drawGlyph(p, glyph, box.translated(0, state == ButtonState::Pressed ? 1 : 0), ink, 1.6);
  return img;
}

namespace {

// The fill and border of a neutral face in each state.
void neutralFace(QPainter& p, const QRectF& face, qreal radius, ButtonState state) {
  QColor fill = palette::surface, edge = palette::border;
  if (state == ButtonState::Hover) {
    fill = palette::accentSoft;
    edge = palette::accent;
  } else if (state == ButtonState::Pressed) {
    fill = palette::accentSoftPressed;
    edge = palette::accentPressed;
  } else if (state == ButtonState::Disabled) {
    fill = palette::window;
    edge = palette::divider;
  }
  // The 1 px pen is centred on the edge of the face, so the caller insets the rect by half a pixel
  // to keep the whole border inside the image.
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRoundedRect(face, radius, radius);
}

// Disabled and Pressed override the colour passed in; Normal and Hover both keep it.
QColor inkFor(ButtonState state, const QColor& normal) {
  if (state == ButtonState::Disabled) return palette::disabled;
  if (state == ButtonState::Pressed) return palette::accentPressed;
  return normal;
}

}  // namespace

QImage toolButton(QSize size, Glyph glyph, const QString& text, ButtonState state) {
  QImage img = makeCanvas(size.width(), size.height(), false, palette::surface);
  QPainter p(&img);
  prepare(p);
  const QRectF face = QRectF(img.rect()).adjusted(2, 3, -2, -3);
  p.setPen(Qt::NoPen);
  if (state == ButtonState::Hover || state == ButtonState::Pressed) {
    p.setBrush(state == ButtonState::Hover ? palette::accentSoft : palette::accentSoftPressed);
    p.drawRoundedRect(face, 8, 8);
  }
  const qreal shift = state == ButtonState::Pressed ? 1 : 0;
  const QColor glyphInk = state == ButtonState::Disabled  ? palette::disabled
                          : state == ButtonState::Pressed ? palette::accentPressed
                                                          : palette::accent;
  const qreal g = text.isEmpty() ? 26 : 30;
  const QFont font = uiFont(15, QFont::DemiBold);
  // The 10 px added here is the gap between glyph and text, so glyph, gap and label are centred as
  // one block. Without text both drop out: a 55 px wide button puts its 26 px glyph at 14.5.
  const qreal textWidth = text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text) + 10;
  const qreal left = (size.width() - g - textWidth) / 2;
  const qreal top = (size.height() - g) / 2 + shift;
  drawGlyph(p, glyph, QRectF(left, top, g, g), glyphInk, text.isEmpty() ? 2.0 : 2.2);
  if (!text.isEmpty()) {
    p.setFont(font);
    p.setPen(inkFor(state, palette::text));
    // The rect starts after the gap but keeps the full textWidth, which leaves 10 px to spare on
    // the right. Its top is the press shift, so the text moves together with the glyph.
    p.drawText(QRectF(left + g + 10, shift, textWidth, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               text);
  }
  return img;
}

// Glyph and text are each optional. With withGlyph false the glyph argument is ignored and takes
// no room in the layout.
QImage secondaryButton(QSize size, const QString& text, Glyph glyph, bool withGlyph, ButtonState state,
                       const QColor& under) {
  QImage img = makeCanvas(size.width(), size.height(), false, under);
  QPainter p(&img);
  prepare(p);
  neutralFace(p, QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, state);
  const QColor ink = inkFor(state, palette::text);
  const qreal shift = state == ButtonState::Pressed ? 1 : 0;
  const qreal px = size.height() >= 34 ? 15 : 13;
  const QFont font = uiFont(px, QFont::DemiBold);
  // The glyph keeps at least 3 px above and below it; the cap of 16 applies from a height of 22
  // up, so a 23 px button gets the full size.
  const qreal g = qMin<qreal>(16, size.height() - 6);
  const qreal textWidth = text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text);
  // The gap counts only when both parts are present; otherwise a lone glyph or label would sit 3
  // px off centre.
  const qreal gap = withGlyph && !text.isEmpty() ? 6 : 0;
  const qreal left = (size.width() - (withGlyph ? g : 0) - gap - textWidth) / 2;
  if (withGlyph)
    drawGlyph(p, glyph, QRectF(left, (size.height() - g) / 2 + shift, g, g),
              state == ButtonState::Disabled ? palette::disabled : palette::accent, 1.6);
  if (!text.isEmpty()) {
    p.setFont(font);
    p.setPen(ink);
    const qreal x = left + (withGlyph ? g + gap : 0);
    // The 2 px beyond the measured width is slack, so rounding in the font metrics does not leave
    // the text short of room.
    p.drawText(QRectF(x, shift, textWidth + 2, size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  return img;
}

QImage primaryButton(QSize size, const QString& text, ButtonState state, const QColor& under) {
  QImage img = makeCanvas(size.width(), size.height(), false, under);
  QPainter p(&img);
  prepare(p);
  QColor fill = palette::accent;
  if (state == ButtonState::Hover)
    fill = palette::accentHover;
  else if (state == ButtonState::Pressed)
    fill = palette::accentPressed;
  else if (state == ButtonState::Disabled)
    fill = QColor(0xDD, 0xE2, 0xE9);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  // There is no pen here, so the face can fill the whole image without the half pixel inset of the
  // bordered buttons. Only the rounded corners let the under colour show.
  p.drawRoundedRect(QRectF(img.rect()), 6, 6);
  p.setPen(state == ButtonState::Disabled ? QColor(0x8A, 0x93, 0xA0) : QColor(Qt::white));
  p.setFont(uiFont(15, QFont::Bold));
  p.drawText(QRectF(img.rect()).translated(0, state == ButtonState::Pressed ? 1 : 0), Qt::AlignCenter, text);
  return img;
}

QImage fieldButton(QSize size, ButtonState state, const QColor& under) {
  QImage img = makeCanvas(size.width(), size.height(), false, under);
  QPainter p(&img);
  prepare(p);
  const QRectF face = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor edge = palette::border, fill = palette::surface, arrow = palette::muted;
  if (state == ButtonState::Hover) {
    edge = palette::accent;
    arrow = palette::accent;
  } else if (state == ButtonState::Pressed) {
    edge = palette::accentPressed;
    fill = palette::accentSoft;
    arrow = palette::accentPressed;
  }
  p.setPen(QPen(edge, state == ButtonState::Normal ? 1 : 1.4));
  p.setBrush(fill);
  p.drawRoundedRect(face, 6, 6);
  // The arrow cell is a square as wide as the button is high. At 237 x 40 the divider stands at x
  // = 197 and the 18 px arrow starts at 208, 11, leaving the part left of the divider free for
  // text.
  const qreal divider = size.width() - size.height();
  p.setPen(QPen(state == ButtonState::Normal ? palette::divider : edge, 1));
  p.drawLine(QPointF(divider, 8), QPointF(divider, size.height() - 8));
  const qreal g = 18;
  drawGlyph(p, Glyph::ChevronDown, QRectF(divider + (size.height() - g) / 2, (size.height() - g) / 2, g, g),
            arrow, 2);
  return img;
}

namespace {

using Painter = std::function<QImage(ButtonState)>;

// The suffix after the name tells the state, and the _d picture is written only when disabled is
// true. The painter is called before this function returns and is not kept, which is why callers
// can pass lambdas that capture locals by reference.
void writeStates(OutputFolder& out, const QString& name, const Painter& paint, bool disabled) {
  out.png("Skin/" + name + "_n.png", paint(ButtonState::Normal));
  out.png("Skin/" + name + "_h.png", paint(ButtonState::Hover));
  out.png("Skin/" + name + "_p.png", paint(ButtonState::Pressed));
  if (disabled) out.png("Skin/" + name + "_d.png", paint(ButtonState::Disabled));
}

void writeTitleButtons(OutputFolder& out) {
  const struct {
    const char* name;
    int width;
    Glyph glyph;
  } buttons[] = {
      {"VexButton8", 43, Glyph::Facebook}, {"VexButton4", 43, Glyph::Update},
      {"VexButton3", 48, Glyph::Gear},     {"VexButton2", 37, Glyph::Help},
      {"VexButton1", 41, Glyph::Menu},     {"VexButton6", 40, Glyph::Minimise},
      {"yyysys_max", 32, Glyph::Close},    {"tips_close", 32, Glyph::Close},
  };
  // All eight share a height of 26 px, and only width and glyph vary. They get three pictures
  // each, without a disabled one.
  for (const auto& b : buttons)
    writeStates(
        out, b.name,
        [&](ButtonState s) {
          return titleButton({b.width, 26}, b.glyph, s);
        },
        false);
}

void writeToolButtons(OutputFolder& out) {
  const struct {
    const char* name;
    int width;
    Glyph glyph;
    const char* text;
  } buttons[] = {
      {"ADD_VIDEO", 151, Glyph::AddFile, "Add Files"},
      {"VexButton9", 55, Glyph::ChevronDown, ""},
      {"DOWNLOAD_VIDEO", 200, Glyph::Download, "Download Video"},
      {"videofile_button", 57, Glyph::FolderFilm, ""},
      {"Clear_button", 142, Glyph::Trash, "Clear List"},
  };
  // An empty text selects the glyph-only layout of toolButton. The font size is fixed at 15, so a
  // longer label needs a larger width in the table.
  for (const auto& b : buttons)
    writeStates(
        out, b.name,
        [&](ButtonState s) {
          return toolButton({b.width, 64}, b.glyph, b.text, s);
        },
        true);
}

}  // namespace

void writeButtons(OutputFolder& out) {
  writeTitleButtons(out);
  writeToolButtons(out);
  // The profile controls sit on the white profile card, the output folder
  // and run controls on the body colour, the dialog buttons on white cards.
  const QColor card = palette::surface, band = palette::window, dialog = palette::surface;
  writeStates(
      out, "FORMAT_BUTTON",
      [&](ButtonState s) {
        return fieldButton({237, 40}, s, card);
      },
      false);
  writeStates(
      out, "Set_button",
      [&](ButtonState s) {
        return secondaryButton({85, 23}, "Settings", Glyph::Gear, true, s, card);
      },
      true);
  writeStates(
      out, "VexButton7",
      [&](ButtonState s) {
        return secondaryButton({31, 23}, "", Glyph::Dots, true, s, band);
      },
      false);
  writeStates(
      out, "VexButton5",
      [&](ButtonState s) {
        return secondaryButton({90, 23}, "Open", Glyph::Folder, true, s, band);
      },
      false);
  writeStates(
      out, "merge_button",
      [&](ButtonState s) {
        return secondaryButton({127, 29}, "Merge", Glyph::Merge, true, s, band);
      },
      false);
  writeStates(
      out, "run_button",
      [&](ButtonState s) {
        return primaryButton({135, 38}, "Start conversion", s, band);
      },
      true);
  writeStates(
      out, "cancel_button",
      [&](ButtonState s) {
        return secondaryButton({135, 38}, "Cancel", Glyph::Close, false, s, band);
      },
      false);
  writeStates(
      out, "pause_button",
      [&](ButtonState s) {
        return secondaryButton({127, 29}, "Pause", Glyph::Pause, true, s, band);
      },
      true);
  writeStates(
      out, "resume_button",
      [&](ButtonState s) {
        return secondaryButton({127, 29}, "Resume", Glyph::Play, true, s, band);
      },
      true);
  writeStates(
      out, "stop_after_button",
      [&](ButtonState s) {
        return secondaryButton({218, 22}, "Stop after the running tasks", Glyph::Pause, false, s, band);
      },
      true);
  writeStates(
      out, "tips_ok",
      [&](ButtonState s) {
        return primaryButton({90, 28}, "OK", s, dialog);
      },
      false);
  writeStates(
      out, "tips_cancel",
      [&](ButtonState s) {
        return secondaryButton({90, 28}, "Cancel", Glyph::Close, false, s, dialog);
      },
      false);
}

}  // namespace skin
