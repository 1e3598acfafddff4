#pragma once
// The one way the engine opens a media file for reading: the demuxer
// (probed or forced) with its options, bounds on every blocking read, and
// the stream information. Used by the decoder, the player, the transcode
// inputs and the old-film overlay.
#include <atomic>
#include <chrono>
#include <string>

#include "engine/av_ptr.h"

namespace engine {

// Bounds on the blocking reads of one open file: a stop flag that any
// thread may set, and a time-out per step (one open, one stream analysis,
// one read or seek) counted from the owner's Arm(). The callback it gives
// libavformat points at this object, which must outlive the file.
class ReadBounds {
 public:
  ReadBounds() = default;
  ReadBounds(const ReadBounds&) = delete;
  ReadBounds& operator=(const ReadBounds&) = delete;

  // Any thread; null clears it.
  void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
  // 0 (the default) means no time-out.
  void SetTimeout(std::chrono::milliseconds t) { timeout_ = t; }
  // A step starts now: its time-out counts from here.
  void Arm();
  // No time-out until the next Arm().
  void Disarm() { deadline_ = 0; }
  AVIOInterruptCB Callback() { return AVIOInterruptCB{&ReadBounds::Interrupt, this}; }

 private:
  static int Interrupt(void* opaque);

  std::atomic<const std::atomic<bool>*> stop_{nullptr};
  std::chrono::milliseconds timeout_{0};
  std::atomic<int64_t> deadline_{0};  // steady clock ticks; 0 = none
};

struct MediaOpenOptions {
  std::string format;               // the demuxer to use; empty: probe the file
  DictPtr demuxer_options;          // AVOptions of the demuxer (consumed)
  int64_t probe_size = 0;           // bytes read to find the streams; 0: libavformat's default
  int64_t analyze_duration_us = 0;  // 0: libavformat's default
  // Interrupts blocking reads; armed before the open and before the stream
  // analysis, disarmed when the file is open. Null: no bounds.
  ReadBounds* bounds = nullptr;
};

// The probe limits of the decoder and the player: enough for every
// ordinary container, small enough that a broken file cannot keep the
// caller busy.
constexpr int64_t kProbeSize = 5 * 1000 * 1000;
constexpr int64_t kAnalyzeDurationUs = 5 * AV_TIME_BASE;

// Opens `path` and reads its stream information. Null with `error` set
// when the demuxer is unknown, the file cannot be opened or analysed, or it
// holds no stream.
InputContextPtr OpenMediaFile(const std::string& path, MediaOpenOptions& options, std::string& error);

// The demuxer of that name, devices such as "lavfi" (generated streams)
// included: libavdevice is loaded and registered on first use. Null when
// none.
const AVInputFormat* FindInputFormat(const std::string& name);

}  // namespace engine
