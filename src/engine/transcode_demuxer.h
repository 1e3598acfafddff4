#pragma once
// The demuxing stage: reads one input and hands each packet to the stage
// that wants its stream (a decoder queue, or the muxer for stream copy).
#include <optional>
#include <vector>

#include "engine/transcode_input.h"
#include "engine/transcode_muxer.h"

namespace engine {

struct DemuxRoute {
  TranscodeQueue<PacketPtr>* decoder = nullptr;  // decoded streams
  int copy_stream = -1;                          // stream-copied: output stream index
  bool open = false;
  bool subtitle = false;  // copied subtitles: cues cut to the section
  bool picture = false;   // a cover: its one packet, at time 0
};

class TranscodeDemuxer : public TranscodeWorker {
 public:
  // routes: one per input stream. offset_us: input time that becomes output
  // 0 (copied packets are shifted by it); duration_us: -t or -1.
  TranscodeDemuxer(TranscodeContext& ctx, TranscodeInput& input, std::vector<DemuxRoute> routes,
                   TranscodeMuxer& mux, int64_t seek_us, int64_t offset_us, int64_t duration_us);
  void Run() override;  // the thread body
  bool HasRoutes() const;
  // Drives the muxer on this thread instead of handing it the packets: for
  // a task that only copies one input, so that no packet crosses threads.
  void MuxHere() { mux_here_ = true; }

 private:
  void ReadPackets();
  // Seeks to a place from which the decoded pictures start at a key frame
  // at or before seek_us_.
  void SeekToStart();
  // Whether, after seeking to `us`, a decoded video stream's next key
  // frame comes at or before seek_us_.
  bool KeyFrameBeforeCutFollows(int64_t us);
  bool DecodesVideo(int stream) const;
  static constexpr int64_t kSeekBackStepUs = 500000;
  static constexpr int kSeekProbePackets = 5000;
  std::vector<bool> awaiting_key_;  // per stream: drop packets up to its first key frame
  bool Copy(DemuxRoute& r, PacketPtr packet);
  bool CutCue(AVPacket& p, AVRational tb) const;
  void NoteEnd(const AVPacket& p);
  // Whether the input stopped short of its announced end.
  bool EndedEarly(int rc) const;
  static constexpr int64_t kEndSlackUs = 500000;
  std::optional<int64_t> last_end_us_;  // end of the latest packet read, input time
  void EndRoute(DemuxRoute& r);
  // To the muxer; false when the task stops.
  bool Deliver(MuxItem item);

  TranscodeContext& ctx_;
  TranscodeInput& input_;
  std::vector<DemuxRoute> routes_;
  TranscodeMuxer& mux_;
  int64_t seek_us_, offset_us_, duration_us_;
  bool mux_here_ = false;
  bool mux_done_ = false;  // the muxer wants nothing more
};

}  // namespace engine
