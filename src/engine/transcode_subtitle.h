#pragma once
// The subtitle path of one output stream, on one thread: text subtitles
// decoded and encoded again in the muxer's subtitle form (SubRip, WebVTT
// or SSA to ASS, for instance). Bitmap subtitles cannot become text and
// fail when the stream is set up.
#include "engine/transcode_stage.h"

namespace engine {

class TranscodeSubtitle {
 public:
  TranscodeSubtitle(const StageSetup& setup, int out_index);
  TranscodeSubtitle(const TranscodeSubtitle&) = delete;
  TranscodeSubtitle& operator=(const TranscodeSubtitle&) = delete;
  // Opens the decoder and the encoder and fills the output stream's
  // parameters; the muxer must exist.
  bool Open(std::string& error);
  TranscodeQueue<PacketPtr>& Packets() { return packets_; }
  void Run();

 private:
  bool Convert(const AVPacket& packet);

  StageSetup s_;
  int index_;
  TranscodeQueue<PacketPtr> packets_;
  CodecContextPtr dec_, enc_;
};

// True when the output format stores `id` subtitles as they are.
bool MuxerTakesSubtitle(const AVOutputFormat* format, AVCodecID id);

}  // namespace engine
