// The image buttons: every button is a set of pictures of one size, one per
// state, painted over the exact colour of the band it sits on so that it
// blends into the background with or without alpha.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "glyphs.h"

namespace skin {

class OutputFolder;

enum class ButtonState { Normal, Hover, Pressed, Disabled };

// The colour of the title band, where the title bar buttons sit.
QColor titleBandColour();

// A glyph-only button on the title band (white glyph, light hover, dark press).
QImage titleButton(QSize size, Glyph glyph, ButtonState state);
// A large tool bar button: glyph and optional text on the tool band.
QImage toolButton(QSize size, Glyph glyph, const QString& text, ButtonState state);
// A bordered neutral button with text and/or a glyph, over `under`.
QImage secondaryButton(QSize size, const QString& text, Glyph glyph, bool withGlyph, ButtonState state,
                       const QColor& under);
// The accent-filled main action button.
QImage primaryButton(QSize size, const QString& text, ButtonState state, const QColor& under);
// FORMAT_BUTTON: a rounded field with a drop-down arrow; the program writes the text.
QImage fieldButton(QSize size, ButtonState state, const QColor& under);

// Writes every main window and dialog button as Skin/<name>_{n,h,p[,d]}.png.
void writeButtons(OutputFolder& out);

}  // namespace skin
