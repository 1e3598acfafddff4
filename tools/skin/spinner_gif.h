// The wait animation: a spinner drawn with QPainter and encoded as a looping
// GIF by FFmpeg's GIF encoder and muxer.
#pragma once

#include <QColor>
#include <QString>

namespace skin {

class OutputFolder;

// Writes Load.gif: 48 x 48, 12 frames of 100 ms, looping forever, on `background`.
void writeSpinnerGif(OutputFolder& out, const QColor& background);

}  // namespace skin
