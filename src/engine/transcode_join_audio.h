#pragma once
// The joined audio stream when the join re-encodes audio: each part is
// decoded with a decoder of its own (which drops the part's priming), its
// samples placed at the part's start on the output's one sample timeline,
// trimmed where the part ends and bridged with silence where its audio is
// shorter than its picture, then encoded once. A copied frame-based stream
// cannot be cut between its frames, so this is what keeps every join free
// of the encoder's priming and padding.
#include <string>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/transcode_muxer.h"

namespace engine {

class JoinAudio {
 public:
  JoinAudio(TranscodeContext& ctx, int out_stream);
  ~JoinAudio();
  // Opens the encoder with the codec and parameters of `first` (the first
  // part's stream) and fills `st`'s parameters; `encoder` names another
  // encoder, empty for the codec's default.
  bool Open(const AVCodecParameters* first, const std::string& encoder, AVStream* st, int bit_rate,
            bool global_header);
  // Where the encoded packets go; before the first part.
  void SetMuxer(TranscodeMuxer* mux) { mux_ = mux; }
  // A part whose timeline starts at `start_us` on the output's.
  bool BeginPart(const AVCodecParameters* par, AVRational time_base, int64_t start_us);
  // A packet of the part; its timestamps relative to the part's start.
  bool Packet(AVPacket* p);
  // The part ends at `end_us` on the output's timeline: samples past it are
  // cut, a shortfall filled with silence. -1: where its own audio ends.
  // Returns the part's end as placed.
  int64_t EndPart(int64_t end_us);
  // Encodes what is left and ends the stream.
  bool Finish();

 private:
  bool Decode(AVPacket* p);
  bool Place(const AVFrame* frame);
  void Append(const uint8_t* const* data, int64_t count, bool silence);
  bool Encode(bool all);
  bool Send(AVFrame* frame);
  int64_t Samples(int64_t us) const;

  TranscodeContext& ctx_;
  TranscodeMuxer* mux_ = nullptr;
  int out_;
  CodecContextPtr enc_, dec_;
  SwrPtr swr_;
  AVRational part_tb_{1, 1};
  int64_t part_start_ = 0;  // samples on the output's timeline
  int planes_ = 1, unit_ = 0;
  std::vector<std::vector<uint8_t>> held_;  // samples not yet encoded, per plane
  int64_t held_start_ = 0;                  // timeline position of held_[..][0]
  int64_t encoded_ = 0;                     // samples handed to the encoder
};

}  // namespace engine
