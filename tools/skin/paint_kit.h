// Shared drawing vocabulary of the skin generator: the palette, fonts, text
// fitting and the soft shadow. Everything here is stateless; call from the
// thread that owns the QGuiApplication.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace skin {

// One flat palette for every picture, so the widgets drawn over the
// backgrounds can reuse the same colours.
namespace palette {
inline const QColor window{0xF3, 0xF5, 0xF8};   // calm body background
inline const QColor surface{0xFF, 0xFF, 0xFF};  // bands, panels, cards
inline const QColor border{0xDA, 0xDF, 0xE6};
inline const QColor divider{0xE8, 0xEB, 0xF0};
inline const QColor frame{0xC4, 0xCB, 0xD5};  // outer window edge
inline const QColor text{0x2B, 0x31, 0x3A};
inline const QColor muted{0x6B, 0x74, 0x80};
inline const QColor disabled{0xB4, 0xBB, 0xC5};
inline const QColor accent{0x2F, 0x80, 0xED};
inline const QColor accentHover{0x4A, 0x92, 0xF1};
inline const QColor accentPressed{0x1C, 0x62, 0xC4};
inline const QColor accentSoft{0xE7, 0xF0, 0xFD};
inline const QColor accentSoftPressed{0xD0, 0xE2, 0xFB};
inline const QColor track{0xEC, 0xEF, 0xF3};
}  // namespace palette

// "Liberation Sans" at a pixel size; weight as QFont::Weight.
QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// A cleared picture: transparent with alpha, else filled with fill.
QImage makeCanvas(int width, int height, bool alpha, const QColor& fill = palette::surface);

// A painter with antialiasing for shapes and text.
void prepare(QPainter& p);

// Draws text in box, shrinking the font from maxPx down to minPx until it
// fits on one line; below that it is elided.
void fitText(QPainter& p, const QRectF& box, const QString& text, qreal maxPx, qreal minPx,
             QFont::Weight weight, Qt::Alignment align);

// Word-wraps text into at most two lines inside box, shrinking the font
// from maxPx down to minPx first; a last resort elides the second line.
void fitTwoLines(QPainter& p, const QRectF& box, const QString& text, qreal maxPx, qreal minPx,
                 QFont::Weight weight);

// A rounded-rectangle shadow: black with the given peak alpha, blurred by
// about `blur` pixels, returned as a picture of `size` to draw under a card.
QImage softShadow(QSize size, const QRectF& card, qreal radius, int blur, int peakAlpha);

// Mixes a toward b by t in 0..1.
QColor mix(const QColor& a, const QColor& b, qreal t);

}  // namespace skin
