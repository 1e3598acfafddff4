#pragma once
// What the source information dialog shows about one file, as plain texts
// computed from the decoder's information text and stream information.
#include <QDateTime>
#include <cstddef>
#include <string>

#include "engine/ff_decoder.h"
#include "engine/media_info.h"

namespace tasks {

// The dialog's boxes, in its order. An empty text is an empty box.
struct SourceInfoFields {
  std::string Name;          // file name without folder
  std::string Duration;      // "00:00:02.000"
  std::string BitRate;       // "466 kb/s", or the video stream's "400 kbps"
  std::string Location;      // folder of the file
  std::string FileSize;      // "110.67 KB"
  std::string Created;       // "2024-05-01,13:07:42", local time
  std::string VideoEncoder;  // "h264"
  std::string Resolution;    // "320 X 240 pixels"
  std::string FrameRate;     // "25 fps"
  std::string AudioEncoder;  // "aac"
  std::string AudioBitRate;  // "128 kbps"
  std::string SampleRate;    // "44100 Hz"
  std::string Channels;      // "2"
};

// The text after the first `key` in `info`, up to the next "," or line end,
// looking at most `limit` characters past the key. Empty when the key is
// absent.
std::string InfoValue(const std::string& info, const std::string& key, size_t limit = 51);

// The codec name of a stream line ("  Stream #N...: Video: h264 (High), ..."):
// the line of stream `stream` when it is of `kind` ("Video", "Audio"), else
// the first line of that kind. Empty when the text has none.
std::string StreamCodecName(const std::string& info, const std::string& kind, int stream);

// A frame rate num/den with format "#.##" and " fps" ("25 fps",
// "29.97 fps", ".5 fps"); empty when it is unknown (a zero part).
std::string FrameRateText(int num, int den);

// "yyyy-mm-dd,hh:mm:ss" of `t` in local time; empty for an invalid time.
std::string CreatedText(const QDateTime& t);

// The creation time of `path` as CreatedText; where the file system keeps
// no birth time, its last change of contents. Empty for a missing file.
std::string FileCreatedText(const std::string& path);

// Every box but Created. `video` and `audio` are the default streams'
// information, null when the file has no such stream.
SourceInfoFields SourceInfoOf(const std::string& info, const engine::VideoInfo* video,
                              const engine::AudioInfo* audio);

// Opens `path` on `decoder`, fills `out` and closes the decoder again
// (whatever was open on it before is closed). False, with `out` untouched,
// when the file does not open. UI thread, or the decoder's own thread.
bool ReadSourceInfo(engine::TFFDecoder& decoder, const std::string& path, SourceInfoFields* out);

}  // namespace tasks
