#pragma once
// The decoding front of a stream's stage, shared by video and audio:
// packets in (an empty one ends the stream), each decoded frame handed to
// Decoded(). A damaged packet is dropped and counted (DecodeErrors); too
// many fail the task.
#include "engine/transcode_stage.h"
#include "engine/transcode_stage_base.h"

namespace engine {

class TranscodeDecodeStage : public TranscodeStage<PacketPtr> {
 public:
  // `kind` names the stream in errors: "video", "audio".
  TranscodeDecodeStage(const StageSetup& setup, const char* kind);
  // Opens the decoder with the task's codec threads.
  bool Open(std::string& error) override;
  bool Process(PacketPtr packet) final;
  void Flush() final;
  void Close() override;

 protected:
  // One decoded frame, which the callee may unref; false when the stage
  // wants nothing more (past -t, or a failure).
  virtual bool Decoded(AVFrame* frame) = 0;
  // The decoder is drained (or the stage has all it wanted): hand on what
  // is held back and end the output.
  virtual void Finish() = 0;
  // The next frame out of the filter graph's `sink`: null with `failed`
  // false when there is none for now (or no more), null with `failed` true
  // when the graph failed (the task has been failed).
  FramePtr PullFrame(AVFilterContext* sink, bool& failed);
  bool Fail(const std::string& part, const std::string& text) {
    return TranscodeStage::Fail(kind_ + " " + part, text);
  }

  StageSetup s_;

 private:
  bool Refused(int rc) { return rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && !errors_.Drop(); }

  std::string kind_;
  CodecContextPtr dec_;
  FramePtr frame_;
  DecodeErrors errors_;
};

}  // namespace engine
