#pragma once
// What a decoding stage needs to know about its place in a task.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/option_parser.h"
#include "engine/transcode_context.h"
#include "engine/transcode_input.h"
#include "engine/transcode_muxer.h"

namespace engine {

struct StageSetup {
  TranscodeContext* ctx = nullptr;
  const TParsedOptions* out = nullptr;  // the output's options
  InputStreamInfo in;
  int64_t source_start_us = 0;  // the input's first timestamp
  int64_t offset_us = 0;        // input time that becomes output time 0
  int64_t duration_us = -1;     // -t, or -1
  AVStream* out_stream = nullptr;
  TranscodeMuxer* mux = nullptr;
  const AVOutputFormat* oformat = nullptr;
  const AVCodec* encoder = nullptr;
  bool input_hook = false, output_hook = false;
};

// The packets of one decoded stream that its decoder refused. A refused
// packet (any error but EAGAIN and EOF) is dropped and decoding goes on, as
// the ffmpeg tool does, while such packets stay rare: the task fails when
// more than 5 % of the stream's packets (past the first few), or more than
// 50 in a row, are damaged. A real file's bad join spoils a handful of
// packets together; a stream beyond saving spoils long runs.
class DecodeErrors {
 public:
  explicit DecodeErrors(TranscodeContext& ctx) : ctx_(ctx) {}
  void Packet() { ++packets_; }
  // A frame came out: a run of damaged packets is over.
  void Decoded() { run_ = 0; }
  // Counts one refused packet; false when the stream is beyond saving.
  bool Drop() {
    ++dropped_;
    ++ctx_.dropped_packets;
    return ++run_ <= kLongestRun;
  }
  // Whether the damage seen so far may be left out (asked at the end).
  bool Tolerable() const { return run_ <= kLongestRun && (dropped_ <= kFew || dropped_ * 20 <= packets_); }
  int64_t Dropped() const { return dropped_; }

 private:
  static constexpr int64_t kFew = 3;          // dropped without question
  static constexpr int64_t kLongestRun = 50;  // damaged packets in a row
  TranscodeContext& ctx_;
  int64_t packets_ = 0, dropped_ = 0, run_ = 0;
};

// Opens a decoder for `in` with `threads` codec threads (0 = automatic).
CodecContextPtr OpenDecoder(const InputStreamInfo& in, int threads, std::string& error);

// Threads of a task's video encoder: "-threads" (0 = no wish) as the upper
// bound within the task's budget (0 = none).
inline int VideoEncoderThreads(int requested, int budget) {
  if (requested <= 0) return budget;
  return budget > 0 && budget < requested ? budget : requested;
}

// Pixels of a full-HD picture: the work one thread of a decoder or of the
// filters is given for each picture.
constexpr int64_t kPixelsPerThread = 1920 * 1088;

inline int PictureThreads(int width, int height) {
  const int64_t pixels = int64_t(std::max(width, 1)) * std::max(height, 1);
  return int((pixels + kPixelsPerThread - 1) / kPixelsPerThread);
}

// Slice threads of a video stream's filters. The filters run beside the
// decoder's and encoder's threads, so waking more threads than a picture
// needs only takes processors from the encoder: one thread per full-HD
// picture's worth of pixels (at least one, 4K gets four), within the task's
// budget (0 = none) and the machine's processors.
inline int FilterThreads(int width, int height, int budget, int processors) {
  int threads = PictureThreads(width, height);
  if (budget > 0) threads = std::min(threads, budget);
  return std::max(1, std::min(threads, std::max(processors, 1)));
}

// Frame threads of a re-encoded video stream's decoder. Beside other tasks
// it takes the task's budget. Alone, it still runs beside its encoder,
// which is the slower of the two in nearly every job: half the processors
// keep it ahead, and more only add bursts that take processors from the
// encoder. Bigger pictures take two threads per full-HD picture's worth,
// up to the codec's own choice (the processors and one more).
inline int DecoderThreads(int width, int height, int budget, int processors) {
  if (budget > 0) return budget;
  processors = std::max(processors, 1);
  return std::max(1, std::min(std::max(processors / 2, 2 * PictureThreads(width, height)), processors + 1));
}

// Frames x265 encodes at once when its threads are left to it. x265 itself
// picks 3 from 8 to 15 processors and leaves half of a 15-processor machine
// idle; in constant-quality mode the pictures come out the same with more.
// One frame per three processors, no more than half the picture's rows of
// 64 pixels (a frame waits on the rows its references need) and no more
// than 6, past which they only take memory.
inline int X265FrameThreads(int height, int processors) {
  const int rows = (std::max(height, 1) + 63) / 64;
  return std::max(1, std::min({(std::max(processors, 1) + 2) / 3, (rows + 1) / 2, 6}));
}

// Threading defaults of one encoder (by its name) whose thread count is
// `threads` (0 = automatic), for pictures `height` high: AVOptions taken
// only where the options do not set them.
std::map<std::string, std::string> EncoderThreadDefaults(const std::string& encoder, int threads, int height,
                                                         int processors);

// Encoder AVOptions: explicit values first, preset defaults only where unset.
DictPtr EncoderOptions(const std::map<std::string, std::string>& opts,
                       const std::map<std::string, std::string>& defaults);

// Connects `src` and `sink` through the graph text `chain` and configures
// the graph; false with `error` set on failure.
bool LinkFilterChain(AVFilterGraph* graph, AVFilterContext* src, AVFilterContext* sink,
                     const std::string& chain, std::string& error);

}  // namespace engine
