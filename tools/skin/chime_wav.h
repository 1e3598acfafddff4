// The completion sound: a short two-note chime synthesised here and written
// as a plain PCM WAV file.
#pragma once

#include <QByteArray>

namespace skin {

class OutputFolder;

// About 0.6 s, 44.1 kHz, 16-bit stereo, as a complete WAV file.
QByteArray chimeWav();

// Writes Complete.wav.
void writeChime(OutputFolder& out);

}  // namespace skin
