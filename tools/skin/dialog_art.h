// The message dialog, the wait dialog and the splash picture.
#pragma once

#include <QImage>

namespace skin {

class OutputFolder;

QImage tipsBackground();  // 400 x 210: title band, information glyph, plain memo area
QImage waitBackground();  // 358 x 85: plain 48 x 48 place at (20, 18) for the animation
QImage splashPicture();   // 480 x 300 with per-pixel alpha and a soft shadow

// The colour of the wait dialog's card, which the animation is drawn on.
QColor waitCardColour();

// Writes Skin/tips_back.png, Skin/wait_back.png and App_date.dat (a PNG).
void writeDialogArt(OutputFolder& out);

}  // namespace skin
