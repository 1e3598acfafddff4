#pragma once
// One input of a task: a demuxed file, or an application callback standing
// in for a demuxer (TWaveInputAdapter). Opened when the task is added, read
// by one demuxing thread while the task runs.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/option_parser.h"
#include "engine/packed_picture.h"

namespace engine {

struct InputStreamInfo {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  const AVCodecParameters* par = nullptr;
  AVRational time_base{1, AV_TIME_BASE};
  AVRational frame_rate{0, 0};  // video: guessed frame rate
  AVRational sample_aspect{0, 1};
  // Video: how the stream is turned for display, and the display matrix
  // itself (9 int32, null when the stream has none) for stream copy.
  DisplayOrientation orientation;
  const uint8_t* display_matrix = nullptr;
  const AVDictionary* metadata = nullptr;  // language, title, ...
  int disposition = 0;                     // AV_DISPOSITION_* (default, forced, attached picture)
  // A cover picture (disposition attached_pic): its one packet, else null.
  const AVPacket* attached_pic = nullptr;
};

class TranscodeInput {
 public:
  virtual ~TranscodeInput() = default;
  virtual int StreamCount() const = 0;
  virtual InputStreamInfo Stream(int index) const = 0;
  // Next packet (stream_index set): 0, AVERROR_EOF or another error.
  virtual int Read(AVPacket* packet) = 0;
  // Seeks to the key frame at or before `us` (0 = success).
  virtual int Seek(int64_t us) = 0;
  virtual int64_t DurationUs() const = 0;  // -1 when unknown
  virtual int64_t StartUs() const = 0;     // time of the first packet
  // The container's own tags and chapters; none for an adapter.
  virtual const AVDictionary* Metadata() const { return nullptr; }
  virtual int ChapterCount() const { return 0; }
  virtual const AVChapter* Chapter(int) const { return nullptr; }
  // Notes the source file's size and modification time as the task starts;
  // ChangedSinceStart tells whether either differs now.
  virtual void MarkStart() {}
  virtual bool ChangedSinceStart() const { return false; }
  // Blocking reads give up once *stop is set.
  virtual void SetStopFlag(const std::atomic<bool>* stop) = 0;

  const std::string& Name() const { return name_; }
  const TParsedOptions& Options() const { return options_; }

 protected:
  std::string name_;
  TParsedOptions options_;
};

// Opens `file` with the parsed input options: a wave-input adapter when the
// format is "waveinput" (the file name is the adapter's Id), else a file.
std::unique_ptr<TranscodeInput> OpenTranscodeInput(const std::string& file, const TParsedOptions& options,
                                                   std::string& error);

}  // namespace engine
