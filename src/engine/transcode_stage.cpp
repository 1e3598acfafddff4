/*
 * Set-up helpers for decoding, encoding and filtering: one opens a decoder from a stream's
 * parameters, two build an encoder's options, and one wires a filter chain between two existing
 * contexts. They keep no state between calls. The two that can fail report through `error` and
 * leave stopping the task to the caller.
 */
#include "engine/transcode_stage.h"

namespace engine {

CodecContextPtr OpenDecoder(const InputStreamInfo& in, int threads, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(in.par->codec_id);
  if (!codec) {
    error = std::string("no decoder for ") + avcodec_get_name(in.par->codec_id);
    return nullptr;
  }
  CodecContextPtr dec(avcodec_alloc_context3(codec));
  if (!dec) return error = "out of memory", nullptr;
  int rc = avcodec_parameters_to_context(dec.get(), in.par);
  if (rc < 0) return error = "bad decoder parameters: " + AvErrorText(rc), nullptr;
  // Codec parameters carry no packet time base; without it avcodec_decode_subtitle2 cannot fill in
  // a cue's pts.
  dec->pkt_timebase = in.time_base;
  dec->thread_count = threads;
  if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) {
    error = std::string("cannot open the ") + codec->name + " decoder: " + AvErrorText(rc);
    return nullptr;
  }
  return dec;
}

// For 1080 rows and 16 processors the result is "frame-threads=6": min(18 / 3, 18 / 2, 6).
std::map<std::string, std::string> EncoderThreadDefaults(const std::string& encoder, int threads, int height,
                                                         int processors) {
  // The libx265 wrapper does not pass the thread count on; x265 runs its own pool.
  if (encoder == "libx265" && threads == 0)
    return {{"x265-params", "frame-threads=" + std::to_string(X265FrameThreads(height, processors))}};
  return {};
}

DictPtr EncoderOptions(const std::map<std::string, std::string>& opts,
                       const std::map<std::string, std::string>& defaults) {
  AVDictionary* d = nullptr;
  for (const auto& [k, v] : opts) av_dict_set(&d, k.c_str(), v.c_str(), 0);
  // Keys are compared whole: an explicit "x265-params" drops the default string, nothing is
  // merged.
  for (const auto& [k, v] : defaults) av_dict_set(&d, k.c_str(), v.c_str(), AV_DICT_DONT_OVERWRITE);
  return DictPtr(d);
}

bool LinkFilterChain(AVFilterGraph* graph, AVFilterContext* src, AVFilterContext* sink,
                     const std::string& chain, std::string& error) {
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (!outputs || !inputs) {
    avfilter_inout_free(&outputs), avfilter_inout_free(&inputs);
    return error = "out of memory", false;
  }
  // Named from outside the chain: the source's output feeds its "in" pad. The names are heap
  // copies because avfilter_inout_free frees them.
  outputs->name = av_strdup("in"), outputs->filter_ctx = src, outputs->pad_idx = 0, outputs->next = nullptr;
  inputs->name = av_strdup("out"), inputs->filter_ctx = sink, inputs->pad_idx = 0, inputs->next = nullptr;
  int rc = avfilter_graph_parse_ptr(graph, chain.c_str(), &inputs, &outputs, nullptr);
  // Parsing leaves unlinked ends in both lists, so they are freed before `rc` is checked.
  avfilter_inout_free(&outputs), avfilter_inout_free(&inputs);
  if (rc < 0) return error = "bad filter graph \"" + chain + "\": " + AvErrorText(rc), false;
  if ((rc = avfilter_graph_config(graph, nullptr)) < 0)
    return error = "cannot set up the filters \"" + chain + "\": " + AvErrorText(rc), false;
  return true;
}

}  // namespace engine
