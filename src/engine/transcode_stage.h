#pragma once
// What a decoding stage needs to know about its place in a task.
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

// Opens a decoder for `in` with `threads` codec threads (0 = automatic).
CodecContextPtr OpenDecoder(const InputStreamInfo& in, int threads, std::string& error);

// Threads of a task's video encoder: "-threads" (0 = no wish) as the upper
// bound within the task's budget (0 = none).
inline int VideoEncoderThreads(int requested, int budget) {
  if (requested <= 0) return budget;
  return budget > 0 && budget < requested ? budget : requested;
}

// Encoder AVOptions: explicit values first, preset defaults only where unset.
DictPtr EncoderOptions(const std::map<std::string, std::string>& opts,
                             const std::map<std::string, std::string>& defaults);

// Connects `src` and `sink` through the graph text `chain` and configures
// the graph; false with `error` set on failure.
bool LinkFilterChain(AVFilterGraph* graph, AVFilterContext* src, AVFilterContext* sink, const std::string& chain,
                     std::string& error);

}  // namespace engine
