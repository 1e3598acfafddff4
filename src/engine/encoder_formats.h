#pragma once
// The format questions the argument builder asks the engine, answered from
// FFmpeg's own tables. Any thread.
#include <string>

struct AVOutputFormat;

namespace engine {

// The muxer for an output: the one named by "-f" when given (null when
// FFmpeg has none of that name), else the one FFmpeg guesses from the name.
const AVOutputFormat* OutputFormatFor(const std::string& forced_format, const std::string& file_name);

enum class TCodecKind { Video, Audio };

// Short name of the muxer FFmpeg would choose for this file name (by its
// extension), or "" when there is none.
std::string OutputFormatForFile(const std::string& file_name);
// Name of that muxer's default codec of a kind ("h264", "aac"), "" for none.
std::string DefaultCodecOfFormat(const std::string& format_name, TCodecKind kind);

struct TEncoderName {
  std::string Name;      // "libx264"
  std::string LongName;  // "libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
};
// The encoder FFmpeg picks for a codec name, or false when it has none.
bool EncoderForCodec(const std::string& codec_name, TEncoderName& out);
// Whether an encoder of exactly this name exists ("libfaac").
bool HasEncoder(const std::string& encoder_name);

}  // namespace engine
