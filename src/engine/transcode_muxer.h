#pragma once
// The muxing stage of a task: one thread that writes the header once every
// stream's parameters are known, then the packets of all streams in the
// order they arrive (libavformat interleaves), then the trailer. It also
// reports the task's progress from the written timestamps.
#include <atomic>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/transcode_context.h"
#include "engine/transcode_queue.h"

namespace engine {

// A packet for output stream `stream` in time base `time_base`; an empty
// packet ends that stream.
struct MuxItem {
  int stream = 0;
  PacketPtr packet;
  AVRational time_base{1, 1};
};

class TranscodeMuxer {
 public:
  // `oc` is owned by the task and outlives the muxer; `options` are the
  // muxer's AVOptions for avformat_write_header (consumed).
  TranscodeMuxer(TranscodeContext& ctx, AVFormatContext* oc, DictPtr options, int64_t total_us);
  TranscodeQueue<MuxItem>& Queue() { return queue_; }
  // A stage calls this once its stream's codec parameters are filled in,
  // before it pushes that stream's first packet.
  void SetReady(int stream) { ready_[stream] = true; }
  // The thread body. Returns once every stream has ended or the task stops.
  void Run();
  // True when the trailer was written.
  bool Completed() const { return completed_; }
  // The output's length as written (after Run returned).
  int64_t WrittenUs() const { return written_us_; }

 private:
  bool WriteHeader();
  bool Write(MuxItem& item);
  void Progress(bool force);

  TranscodeContext& ctx_;
  AVFormatContext* oc_;
  DictPtr options_;
  int64_t total_us_;
  TranscodeQueue<MuxItem> queue_;
  std::vector<std::atomic<bool>> ready_;
  std::vector<int64_t> last_dts_;
  int64_t position_us_ = 0;
  int64_t written_us_ = -1;
  int64_t last_report_ = 0;
  bool completed_ = false;
};

}  // namespace engine
