/*
 * Runs a stream's packets through its decoder and passes each frame to the derived stage, reusing
 * one frame object throughout. Errors from sending a packet and from receiving a frame go through
 * the same count of damaged packets. Once the packets are over, that count decides whether the
 * derived stage may finish its output.
 */
#include "engine/transcode_decode.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

namespace engine {

TranscodeDecodeStage::TranscodeDecodeStage(const StageSetup& setup, const char* kind)
    : TranscodeStage(*setup.ctx, 64), s_(setup), kind_(kind), errors_(*setup.ctx) {}

bool TranscodeDecodeStage::Open(std::string& error) {
  frame_ = MakeFrame();
  if (!frame_) return error = "out of memory", false;
  // Video threads also depend on the picture's size; audio takes the task's share as it is.
  const int threads = s_.in.type == AVMEDIA_TYPE_VIDEO
                          ? DecoderThreads(s_.in.par->width, s_.in.par->height, ctx_.thread_budget,
                                           settings::ProcessorCount())
                          : ctx_.thread_budget;
  dec_ = OpenDecoder(s_.in, threads, error);
  return dec_ != nullptr;
}

// A null packet puts the decoder into draining, so the loop then delivers the frames it held back.
// False ends the stage: after that drain, on a failure, or when Decoded wants no more.
bool TranscodeDecodeStage::Process(PacketPtr packet) {
  const bool eos = !packet;
  if (!eos) errors_.Packet();
  int rc = avcodec_send_packet(dec_.get(), packet.get());
  if (Refused(rc)) return Fail("decoder", "too many damaged packets: " + AvErrorText(rc));
  bool more = true;
  while (more && (rc = avcodec_receive_frame(dec_.get(), frame_.get())) >= 0) {
    errors_.Decoded();
    more = Decoded(frame_.get());
  }
  if (more && Refused(rc)) return Fail("decoder", "too many damaged packets: " + AvErrorText(rc));
  return more && !eos;
}

void TranscodeDecodeStage::Flush() {
  // With too many drops Finish is not called, so the stage sends no end of stream after a failure.
  if (!errors_.Tolerable()) {
    Fail("decoder", std::to_string(errors_.Dropped()) + " damaged packets, too many to drop");
    return;
  }
  Finish();
}

FramePtr TranscodeDecodeStage::PullFrame(AVFilterContext* sink, bool& failed) {
  FramePtr f = MakeFrame();
  if (!f) return failed = !Fail("filter", "out of memory"), nullptr;
  const int rc = av_buffersink_get_frame(sink, f.get());
  if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return nullptr;
  if (rc < 0) return failed = !Fail("filter", AvErrorText(rc)), nullptr;
  return f;
}

void TranscodeDecodeStage::Close() {
  // Frame threads hold pictures; they are not needed once the stream is over.
  dec_.reset();
  frame_.reset();
}

}  // namespace engine
