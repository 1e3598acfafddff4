#pragma once
// The subtitle path of one output stream, on one thread: text subtitles
// decoded and encoded again in the muxer's subtitle form (SubRip, WebVTT
// or SSA to ASS, for instance). Bitmap subtitles cannot become text and
// fail when the stream is set up.
#include "engine/transcode_stage.h"
#include "engine/transcode_stage_base.h"

namespace engine {

class TranscodeSubtitle : public TranscodeStage<PacketPtr> {
 public:
  TranscodeSubtitle(const StageSetup& setup, int out_index);
  // Opens the decoder and the encoder and fills the output stream's
  // parameters; the muxer must exist.
  bool Open(std::string& error) override;
  bool Process(PacketPtr packet) override;
  void Flush() override;

 private:
  bool Convert(const AVPacket& packet);

  StageSetup s_;
  int index_;
  CodecContextPtr dec_, enc_;
};

// True when the output format stores `id` subtitles as they are.
bool MuxerTakesSubtitle(const AVOutputFormat* format, AVCodecID id);

}  // namespace engine
