#pragma once
// The engine's own "-vf" filter names and the FFmpeg filters they stand for,
// kept apart from the library start-up (engine_libraries.h) so that parsing
// options does not link the device and sound libraries the start-up checks.
#include <string>

namespace engine {

// Makes `name` stand for the FFmpeg filter `ffmpeg_name`. Any thread.
void AddFilterAlias(const std::string& name, const std::string& ffmpeg_name);
// The FFmpeg filter name a "-vf" filter name stands for ("nativeeq" -> "eq");
// unregistered names are returned as they are. Any thread.
std::string ResolveFilterName(const std::string& name);

}  // namespace engine
