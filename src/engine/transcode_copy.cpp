/*
 * Sets up an output stream from an input stream's tags, codec parameters and timing, so that its
 * packets can be written without decoding.
 */
#include "engine/transcode_copy.h"

#include <cstring>

#include "engine/transcode_metadata.h"

namespace engine {

AVStream* AddCopiedStream(AVFormatContext* oc, const InputStreamInfo& info, std::string& error) {
  AVStream* st = avformat_new_stream(oc, nullptr);
  if (!st) return error = "out of memory", nullptr;
  CopyStreamTags(&st->metadata, info.metadata);
  int rc = avcodec_parameters_copy(st->codecpar, info.par);
  if (rc < 0) return error = AvErrorText(rc), nullptr;
  unsigned tag = info.par->codec_tag, tmp = 0;
  const auto* tags = oc->oformat->codec_tag;
  // The tag is cleared only if the container's table maps it to another codec and has a tag for
  // this one; 0 leaves the choice to the muxer.
  if (tags && av_codec_get_id(tags, tag) != info.par->codec_id &&
      av_codec_get_tag2(tags, info.par->codec_id, &tmp))
    tag = 0;
  st->codecpar->codec_tag = tag;
  st->time_base = info.time_base;
  if (info.type == AVMEDIA_TYPE_VIDEO)
    st->avg_frame_rate = info.frame_rate, st->sample_aspect_ratio = info.sample_aspect;
  if (info.display_matrix) {
    // The matrix is nine 32-bit integers; the stream owns this copy.
    uint8_t* m = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
    if (!m) return error = "out of memory", nullptr;
    memcpy(m, info.display_matrix, 9 * sizeof(int32_t));
  }
  return st;
}

}  // namespace engine
