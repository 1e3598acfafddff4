/*
 * Sets up a decoder context in steps that share one result code, so a failed allocation, parameter
 * copy or open ends in the same cleanup.
 */
#include "engine/player_shared.h"

namespace engine {

bool OpenStreamDecoder(const AVStream* st, bool threads, const char* kind, CodecContextPtr& out,
                       std::string* error) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    *error = std::string("no decoder for the ") + kind + " stream";
    return false;
  }
  out.reset(avcodec_alloc_context3(codec));
  int rc = out ? avcodec_parameters_to_context(out.get(), st->codecpar) : AVERROR(ENOMEM);
  if (rc >= 0) {
    out->pkt_timebase = st->time_base;
    if (threads) out->thread_count = 0;
    rc = avcodec_open2(out.get(), codec, nullptr);
  }
  if (rc < 0) {
    *error = std::string("cannot open the ") + kind + " decoder: " + AvErrorText(rc);
    // Leaves the pointer null, so a caller can test it to see whether a decoder is open, as
    // PlayerDemuxer::Subtitle does.
    out.reset();
    return false;
  }
  return true;
}

}  // namespace engine
