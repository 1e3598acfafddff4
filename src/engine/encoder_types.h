#pragma once
// Records and callbacks of the encoder (TFFEncoder).
#include <cstdint>
#include <string>

namespace engine {

// Input of a task: an option string in the ffmpeg tool's syntax
// (" -ss 12.5 -f mpegts"); the file name is passed beside it.
struct TInputOptions {
  std::string Options;
};

// Output of a task. VideoInputHook / VideoOutputHook ask the encoder to pass
// every decoded source frame / every filtered frame to the event sink.
struct TOutputOptions {
  std::string FileName;
  std::string Options;
  bool VideoInputHook = false;
  bool VideoOutputHook = false;
};

// How a task ended, for TFFEncoder::TaskResult. WrittenUs below ExpectedUs
// on a finished task means the source held less than the task asked for (a
// cut download, a section past the source's real end): what it held was
// converted.
struct TTaskResult {
  bool Finished = false;
  bool Failed = false;
  std::string ErrorText;
  int64_t WrittenUs = -1;      // output length written; -1 unknown
  int64_t ExpectedUs = -1;     // the section asked for (-t, else what the inputs announced); -1 unknown
  int64_t DroppedPackets = 0;  // damaged source packets left out

  // Slack for containers, which round their lengths.
  static constexpr int64_t kPartialSlackUs = 1000000;
  // A partial conversion: finished, but the output holds less than the
  // section asked for by more than the slack. Such a task converted what
  // there was and still did not do what it was asked.
  bool Partial() const {
    return Finished && WrittenUs >= 0 && ExpectedUs > 0 && WrittenUs < ExpectedUs - kPartialSlackUs;
  }
};

// A frame handed to a hook: 24-bit BGR, rows top-down, Stride bytes apart
// with Stride = (Width * 3 + 3) & ~3 (the TFastBMP layout). The hook may
// change the pixels in place; the buffer is only valid during the call.
struct THookFrame {
  uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
};

// Thread priority of the encoder's worker threads, mapped onto nice values.
enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest };

// Receives the encoder's news, on the encoder's own threads (ff_encoder.h
// says which), so an application re-posts the events to its UI thread.
// Implementations must not call the encoder, nor wait for the thread that
// calls TFFEncoder::Stop or Wait (those wait for these calls to return).
class IEncoderEvents {
 public:
  virtual ~IEncoderEvents() = default;
  // A few times a second per running task: microseconds of output written
  // so far and the task's expected length.
  virtual void OnProgress(int /*task*/, int64_t /*position_us*/, int64_t /*total_us*/) {}
  // Once per task when it ends, then once with task -1 when the whole batch
  // is over. finished: the output is complete under its name; failed: an
  // error ended it (error_text says which task, stage and FFmpeg error);
  // neither: it was stopped.
  virtual void OnTerminate(int /*task*/, bool /*finished*/, bool /*failed*/,
                           const std::string& /*error_text*/) {}
  // Frame hooks. The calls of one task come one at a time (its input hook,
  // VideoInputHookFirstRow and output hook share a lock of the task's own);
  // the hooks of different tasks run at the same time. So a hook may touch,
  // without locks, the frame and what belongs to its task alone (the task's
  // item, its subtitle cursor, its effect state); whatever the hooks of
  // several tasks share they must guard themselves. time_us: the input hook
  // gets the frame's time in the source, the output hook its time in the
  // output.
  virtual void OnVideoInputHook(int /*task*/, THookFrame& /*frame*/, int64_t /*time_us*/) {}
  // Asked before each input hook call: the first row of a `height`-row
  // picture that the hook at `time_us` may read or change. The engine then
  // converts only the rows from there (the rows above hold no picture) and
  // gives the filters the source's pixels elsewhere; `height` skips the
  // hook for this frame. 0, the default, hands over the whole picture.
  virtual int VideoInputHookFirstRow(int /*task*/, int /*height*/, int64_t /*time_us*/) { return 0; }
  virtual void OnVideoOutputHook(int /*task*/, THookFrame& /*frame*/, int64_t /*time_us*/) {}
};

}  // namespace engine
