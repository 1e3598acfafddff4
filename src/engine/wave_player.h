#pragma once
#include <string>

namespace engine {

// Plays a WAV file through SDL without waiting for it. A new call stops the
// sound that still plays. No audio device, or a file SDL cannot read: no
// sound, and false. Main thread only.
bool PlayWaveAsync(const std::string& path);
// Stops the sound and closes the device (at exit).
void StopWave();

}  // namespace engine
