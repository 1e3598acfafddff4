/*
 * Answers muxer and encoder questions from FFmpeg's lookups, turning a null result into an empty
 * string or false, except in OutputFormatFor, which passes the null on.
 */
#include "engine/encoder_formats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace engine {

const AVOutputFormat* OutputFormatFor(const std::string& forced_format, const std::string& file_name) {
  // An unknown forced name gives null; the file name is not tried instead.
  if (!forced_format.empty()) return av_guess_format(forced_format.c_str(), nullptr, nullptr);
  return av_guess_format(nullptr, file_name.c_str(), nullptr);
}

std::string OutputFormatForFile(const std::string& file_name) {
  const AVOutputFormat* f = av_guess_format(nullptr, file_name.c_str(), nullptr);
  return f ? f->name : "";
}

std::string DefaultCodecOfFormat(const std::string& format_name, TCodecKind kind) {
  const AVOutputFormat* f = av_guess_format(format_name.c_str(), nullptr, nullptr);
  if (!f) return "";
  AVCodecID id = kind == TCodecKind::Video ? f->video_codec : f->audio_codec;
  if (id == AV_CODEC_ID_NONE) return "";
  return avcodec_get_name(id);
}

bool EncoderForCodec(const std::string& codec_name, TEncoderName& out) {
  // Goes through the codec's id, so the encoder may bear another name: "h264" can give "libx264".
  // On false, out is left untouched.
  const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(codec_name.c_str());
  const AVCodec* c = d ? avcodec_find_encoder(d->id) : nullptr;
  if (!c) return false;
  out.Name = c->name;
  out.LongName = c->long_name ? c->long_name : c->name;
  return true;
}

bool HasEncoder(const std::string& encoder_name) {
  return avcodec_find_encoder_by_name(encoder_name.c_str()) != nullptr;
}

}  // namespace engine
