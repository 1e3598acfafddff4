/*
 * Finds an encoder through a chain of engine look-ups: extension to format, format to its default
 * codec of the wanted kind, codec to encoder. The first link without an answer ends the chain with
 * Ok false, Name empty and the reason in Error. The name-only helpers drop that reason and hand
 * back the empty name.
 */
#include "conversion/container_encoder.h"

namespace conversion {

ContainerEncoderResult ContainerEncoder(const std::string& extension, engine::TCodecKind kind) {
  ContainerEncoderResult r;
  const bool video = kind == engine::TCodecKind::Video;
  // Answered before the tables are asked, so it cannot fail. The whole text is compared, so
  // "aaa.mpg" does not match.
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
  // Without a bracket find returns npos, and substr then keeps the whole name.
  const std::string name = source_codec.substr(0, source_codec.find('('));
  return ContainerEncoderName("aaa." + name, kind);
}

std::string AacEncoderName() { return engine::HasEncoder("libfaac") ? "libfaac" : "aac"; }

}  // namespace conversion
