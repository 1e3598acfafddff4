#pragma once
// The engine's answers to "which encoder does this container use by
// default": the questions the argument builder asks of FFmpeg's tables.
// Pure functions of the linked FFmpeg build; any thread.
#include <string>

#include "engine/encoder_formats.h"
#include "profiles/profile_catalogue.h"

namespace conversion {

struct ContainerEncoderResult {
  bool Ok = false;
  std::string Name;      // "libx264"; empty on failure
  std::string LongName;  // "libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
  std::string Error;     // "No video stream for .wav"; never shown, kept for tests
};

// The default encoder of `kind` for the container of `extension` (".mp4"):
// the muxer FFmpeg guesses for that extension, its default codec of the
// kind, and the encoder of that codec. ".mpg" answers mpeg2video and ac3.
ContainerEncoderResult ContainerEncoder(const std::string& extension, engine::TCodecKind kind);

// The encoder's name, or "" when there is none.
std::string ContainerEncoderName(const std::string& extension, engine::TCodecKind kind);

// The engine's encoder for a source codec name ("h264 (High)" gives
// "libx264"): the text before any "(" asked as the extension "aaa." + name.
std::string EncoderForSourceCodec(const std::string& source_codec, engine::TCodecKind kind);

// "libfaac" when the engine has an encoder of that name, else "aac".
std::string AacEncoderName();

// The engine's encoder for an encoder text of a profile or the settings
// dialog ("h265" is libx265, "mp3" libmp3lame); the text itself otherwise.
// Empty for the container default ("-1", "Smart Fit", empty).
std::string EngineEncoderName(const std::string& text, engine::TCodecKind kind);

// Marks the profiles that name an encoder this engine lacks (a build of
// FFmpeg without libx265, say) as hidden; returns how many.
int HideProfilesWithoutEncoder(profiles::ProfileCatalogue& catalogue);

}  // namespace conversion
