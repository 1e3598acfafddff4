#pragma once
// libavdevice, loaded on first use. It brings forty more shared libraries
// (SDL, PulseAudio, JACK, X11 capture...) whose loading is about half of
// every command-line start, while only generated and captured inputs
// ("lavfi" and the like) need it.

namespace engine {

// Loads libavdevice of the major version the program was built for and
// registers its formats, once; false when it cannot be loaded.
bool RegisterDevices();

// avdevice_version() of the loaded library (loading it if needed); 0 when
// it cannot be loaded.
unsigned DeviceLibraryVersion();

}  // namespace engine
