#pragma once
// The muxing stage of a task: writes the header once every stream's
// parameters are known, then the packets of all streams in the order they
// arrive (libavformat interleaves), then the trailer. It also reports the
// task's progress from the written timestamps. A task runs it on a thread
// of its own; the join, and the demuxer of a task that only copies one
// input, drive it on their own thread by calling Process and Flush directly.
#include <atomic>
#include <deque>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/transcode_stage_base.h"

namespace engine {

// A packet for output stream `stream` in time base `time_base`; an empty
// packet ends that stream.
struct MuxItem {
  int stream = 0;
  PacketPtr packet;
  AVRational time_base{1, 1};
};

class TranscodeMuxer : public TranscodeStage<MuxItem> {
 public:
  // `oc` is owned by the task and outlives the muxer; `options` are the
  // muxer's AVOptions for avformat_write_header (consumed).
  // `fill_missing_dts`: a packet with a pts but no dts (Matroska's first
  // reordered frames) gets the next free dts, never above its pts.
  TranscodeMuxer(TranscodeContext& ctx, AVFormatContext* oc, DictPtr options, int64_t total_us,
                 bool fill_missing_dts = false);
  // A stage calls this once its stream's codec parameters are filled in,
  // before it pushes that stream's first packet. Any thread.
  void SetReady(int stream) { ready_[stream] = true; }
  // False once every stream has ended, or on a failure.
  bool Process(MuxItem item) override;
  // Writes the trailer and closes the file.
  void Flush() override;
  // True when the trailer was written.
  bool Completed() const { return completed_; }
  // The output's length as written (after the stage ended).
  int64_t WrittenUs() const { return written_us_; }

 private:
  bool WriteHeader();
  bool Write(MuxItem& item);
  void Progress(bool force);

  AVFormatContext* oc_;
  DictPtr options_;
  int64_t total_us_;
  bool fill_missing_dts_;
  std::vector<std::atomic<bool>> ready_;
  std::vector<bool> ended_;
  size_t ended_count_ = 0;
  std::deque<MuxItem> waiting_;  // packets that came before the header
  struct Waiting {
    size_t packets = 0;
    int64_t bytes = 0;
  };
  std::vector<Waiting> waiting_of_;  // per stream, before the header
  static constexpr size_t kMaxWaitingPackets = 128;
  static constexpr int64_t kWaitingBytesThreshold = 50 * 1024 * 1024;
  bool header_ = false;
  std::vector<int64_t> last_dts_;
  int64_t position_us_ = 0;
  int64_t written_us_ = -1;
  int64_t last_report_ = 0;
  bool completed_ = false;
};

}  // namespace engine
