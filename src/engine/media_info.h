#pragma once
// What the decoder reports about an open file and its streams. Plain values;
// -1 stands for an unknown number throughout.
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;

namespace engine {

// File-level information.
struct FileInfo {
  std::string FileName;
  std::string FormatName;  // the demuxer's short name, "mov,mp4,m4a,3gp,3g2,mj2"
  int64_t FileSize = -1;   // bytes
  int64_t Duration = -1;   // microseconds; -1 unknown
  int64_t StartTime = 0;   // microseconds
  int64_t BitRate = -1;    // bits per second, overall
  int StreamCount = 0;
};

struct VideoInfo {
  int StreamIndex = -1;
  std::string CodecName;  // FFmpeg's short codec name, "h264"
  int64_t BitRate = -1;   // bits per second
  int FrameRateNum = 0;   // frame rate as a fraction; 0/0 unknown
  int FrameRateDen = 0;
  double DisplayAspect = 0;  // display width / height; 0 unknown
  // The displayed picture: a stream turned a quarter by its display
  // matrix reports its size swapped (1080x1920 for a 1920x1080 stream
  // turned -90), and DisplayAspect likewise.
  int Width = 0;
  int Height = 0;
  int BitDepth = 0;       // bits per sample of the pixel format's first plane; 0 unknown
  int Rotation = 0;       // the display matrix's angle in degrees, as ffprobe reports it; 0 without one
  int64_t Duration = -1;  // microseconds
};

struct AudioInfo {
  int StreamIndex = -1;
  std::string CodecName;
  int64_t BitRate = -1;
  int SampleRate = -1;
  int Channels = -1;
  int64_t Duration = -1;
};

// The description of an open file that MediaInfoText returns. Pieces that
// callers rely on, each on a line of its own:
//   "  Duration: HH:MM:SS.mmm, start: S.SSSSSS, bitrate: N kb/s"
//   "  File Size: 110.67 KB"
//   "  File Name: /full/path"
//   "  Stream #N(lang): Video: codec (profile), pix_fmt, WxH [SAR a:b DAR c:d], N kb/s, F fps (default)"
//   followed by "    Metadata:" and one "      key : value" line per tag.
// A single still picture reads "Duration: 00:00:00.040"; an unknown
// duration reads "Duration: N/A" and an unknown bit rate "bitrate: N/A".
// `file_size` is the size in bytes, -1 when unknown.
std::string BuildMediaInfoText(const AVFormatContext* fmt, const std::string& path, int64_t file_size,
                               int64_t duration_us);

// "110.67 KB": the size text of the "File Size: " line.
std::string SizeText(int64_t bytes);

}  // namespace engine
