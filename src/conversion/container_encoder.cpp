/*
 * Turns container extensions, source codec names and profile texts into FFmpeg encoder names. The
 * central lookup goes from extension to output format, to that format's default codec, to the
 * encoder of that codec, and a failure at one step ends it with its own error text. The name-only
 * helpers reuse that lookup and drop the error. Hiding profiles takes another path: the profile's
 * text is mapped to an engine name, which is then asked of the engine.
 */
#include "conversion/container_encoder.h"

#include <cctype>
#include <utility>

namespace conversion {

ContainerEncoderResult ContainerEncoder(const std::string& extension, engine::TCodecKind kind) {
  ContainerEncoderResult r;
  const bool video = kind == engine::TCodecKind::Video;
  // This answer bypasses the engine's tables, so the Ok result is no proof that the encoder is
  // present. The match is exact, so "aaa.mpg" takes the lookup below.
  if (extension == ".mpg") {
    r.Ok = true;
    r.Name = video ? "mpeg2video" : "ac3";
    r.LongName = video ? "mpeg-2 video" : "ac3";
    return r;
  }
  const char* kind_text = video ? "video" : "audio";
  const std::string format = engine::OutputFormatForFile(extension);
  if (format.empty()) {
    r.Error = "Unable to find a suitable output format for " + extension;
    return r;
  }
  const std::string codec = engine::DefaultCodecOfFormat(format, kind);
  if (codec.empty()) {
    r.Error = std::string("No ") + kind_text + " stream for " + extension;
    return r;
  }
  engine::TEncoderName enc;
  if (!engine::EncoderForCodec(codec, enc)) {
    r.Error = std::string("Unable to find ") + kind_text + " codec(encoder) for " + extension;
    return r;
  }
  r.Ok = true;
  r.Name = enc.Name;
  r.LongName = enc.LongName;
  return r;
}

std::string ContainerEncoderName(const std::string& extension, engine::TCodecKind kind) {
  return ContainerEncoder(extension, kind).Name;
}

std::string EncoderForSourceCodec(const std::string& source_codec, engine::TCodecKind kind) {
  // Without a "(" find returns npos, and substr then keeps the whole text.
  const std::string name = source_codec.substr(0, source_codec.find('('));
  return ContainerEncoderName("aaa." + name, kind);
}

std::string AacEncoderName() { return engine::HasEncoder("libfaac") ? "libfaac" : "aac"; }

std::string EngineEncoderName(const std::string& text, engine::TCodecKind kind) {
  std::string e = text;
  // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined
  // behaviour.
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (e.empty() || e == "-1" || e == "smart fit") return "";
  static const std::pair<const char*, const char*> kVideo[] = {
      {"h264", "libx264"},  {"x264", "libx264"},     {"avc1", "libx264"},  {"xvid", "libxvid"},
      {"divx", "mpeg4"},    {"h265", "libx265"},     {"hevc", "libx265"},  {"x265", "libx265"},
      {"av1", "libsvtav1"}, {"svtav1", "libsvtav1"}, {"vp9", "libvpx-vp9"}};
  static const std::pair<const char*, const char*> kAudio[] = {
      {"mp3", "libmp3lame"}, {"dts", "dca"}, {"opus", "libopus"}};
  if (kind == engine::TCodecKind::Video) {
    for (const auto& [from, to] : kVideo)
      if (e == from) return to;
  } else {
    for (const auto& [from, to] : kAudio)
      if (e == from) return to;
  }
  // Unlisted text comes back lower-cased: "LibX264" gives "libx264". The tables are separate by
  // kind, so "mp3" asked as video also ends here unchanged.
  return e;
}

int HideProfilesWithoutEncoder(profiles::ProfileCatalogue& catalogue) {
  int hidden = 0;
  for (profiles::TFormat& f : catalogue.Profiles) {
    const std::string v = EngineEncoderName(f.VideoEncoder, engine::TCodecKind::Video);
    const std::string a = EngineEncoderName(f.AudioEncoder, engine::TCodecKind::Audio);
    // An empty name means the container default and never hides a profile. Hidden is assigned
    // afresh, so a second call overwrites earlier marks.
    f.Hidden = (!v.empty() && !engine::HasEncoder(v)) || (!a.empty() && !engine::HasEncoder(a));
    hidden += f.Hidden;
  }
  return hidden;
}

}  // namespace conversion
