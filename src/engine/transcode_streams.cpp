// Stream selection and the set-up of each output stream of a task.
#include "engine/transcode_copy.h"
#include "engine/transcode_pipeline.h"
#include "engine/transcode_subtitle.h"

namespace engine {
namespace {

// A kind is off when either the output's options or those of the input it comes from say so.
bool Disabled(AVMediaType t, const TParsedOptions& out, const TParsedOptions& in) {
  if (t == AVMEDIA_TYPE_VIDEO) return out.no_video || in.no_video;
  if (t == AVMEDIA_TYPE_AUDIO) return out.no_audio || in.no_audio;
  if (t == AVMEDIA_TYPE_SUBTITLE) return out.no_subtitle || in.no_subtitle;
  return true;  // data and attachments are not carried over
}

// Gives the letter that a -map kind is compared with; '?' keeps data and attachment streams apart
// from v, a and s.
char KindLetter(AVMediaType t) {
  return t == AVMEDIA_TYPE_VIDEO      ? 'v'
         : t == AVMEDIA_TYPE_AUDIO    ? 'a'
         : t == AVMEDIA_TYPE_SUBTITLE ? 's'
                                      : '?';
}

// The encoder for a stream: the named one, or the muxer's default.
const AVCodec* FindEncoder(const std::string& name, AVCodecID fallback) {
  // A name is tried as an encoder first and as a codec second: "libx264" is found directly, while
  // "h264" names a codec and yields FFmpeg's default encoder for it. Null means that the muxer has
  // no default codec, the name is unknown, or the codec has no encoder in this build.
  if (name.empty()) return fallback == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(fallback);
  if (const AVCodec* c = avcodec_find_encoder_by_name(name.c_str())) return c;
  const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name.c_str());
  return d ? avcodec_find_encoder(d->id) : nullptr;
}

}  // namespace

// Fills `picked` with (input, stream) pairs. Build adds the output streams in this order, so the
// order here is the order in the file. With -map that is the order of the maps, then of the
// streams within each input. False means that the task has already been failed with a message.
bool TranscodeTask::SelectStreams(Pipeline& p, std::vector<std::pair<int, int>>& picked) {
  const AVOutputFormat* of = p.oc->oformat;
  if (!options_.maps.empty()) {
    for (const TStreamMap& m : options_.maps) {
      if (m.file >= int(inputs_.size()))
        return ctx_.Fail("output", "-map names input " + std::to_string(m.file) + ", which does not exist"),
               false;
      TranscodeInput& in = *inputs_[m.file];
      int seen = 0;
      bool any = false;
      for (int s = 0; s < in.StreamCount(); ++s) {
        AVMediaType t = in.Stream(s).type;
        if (m.kind && KindLetter(t) != m.kind) continue;
        // A negative index takes every stream of the kind. With a kind the index counts within
        // that kind, without one it is the stream's own number. For streams video, audio, audio,
        // kind 'a' with index 1 skips stream 1 (seen is 0) and takes stream 2 (seen is 1).
        const bool match = m.index < 0 || (m.kind ? seen == m.index : s == m.index);
        ++seen;
        if (!match) continue;
        // Set before the check for disabled kinds, so a map that finds only disabled streams is no
        // error here. If nothing else is picked, Build fails later for want of a stream.
        any = true;
        if (!Disabled(t, options_, in.Options())) picked.emplace_back(m.file, s);
      }
      if (!any) return ctx_.Fail("output", "-map matches no stream of \"" + in.Name() + "\""), false;
    }
    return true;
  }
  // Without -map: the largest picture, the audio with most channels, and
  // the first subtitle when the container takes subtitles.
  std::pair<int, int> video{-1, -1}, audio{-1, -1}, subtitle{-1, -1};
  // Starting at -1 lets a stream of unknown size (area 0) still be chosen. The comparisons are
  // strict, so among equals the first input and the first stream win.
  int64_t best_area = -1, best_channels = -1;
  for (int i = 0; i < int(inputs_.size()); ++i) {
    TranscodeInput& in = *inputs_[i];
    for (int s = 0; s < in.StreamCount(); ++s) {
      InputStreamInfo info = in.Stream(s);
      if (Disabled(info.type, options_, in.Options())) continue;
      // MJPEG and PNG streams are passed over in this round, since cover pictures usually come in
      // these codecs and a large one could beat the real video. The area is computed in 64 bits so
      // that large dimensions cannot overflow an int.
      if (info.type == AVMEDIA_TYPE_VIDEO && of->video_codec != AV_CODEC_ID_NONE &&
          !(info.par->codec_id == AV_CODEC_ID_MJPEG || info.par->codec_id == AV_CODEC_ID_PNG) &&
          int64_t(info.par->width) * info.par->height > best_area) {
        best_area = int64_t(info.par->width) * info.par->height, video = {i, s};
      } else if (info.type == AVMEDIA_TYPE_AUDIO && of->audio_codec != AV_CODEC_ID_NONE &&
                 info.par->ch_layout.nb_channels > best_channels) {
        best_channels = info.par->ch_layout.nb_channels, audio = {i, s};
      } else if (info.type == AVMEDIA_TYPE_SUBTITLE && subtitle.first < 0 &&
                 (options_.subtitle_codec == "copy" || of->subtitle_codec == info.par->codec_id ||
                  (of->subtitle_codec == AV_CODEC_ID_ASS && info.par->codec_id == AV_CODEC_ID_SSA))) {
        subtitle = {i, s};
      }
    }
  }
  // Cover pictures count only when nothing better is there.
  if (video.first < 0 && of->video_codec != AV_CODEC_ID_NONE)
    for (int i = 0; i < int(inputs_.size()) && video.first < 0; ++i)
      for (int s = 0; s < inputs_[i]->StreamCount() && video.first < 0; ++s)
        if (inputs_[i]->Stream(s).type == AVMEDIA_TYPE_VIDEO &&
            !Disabled(AVMEDIA_TYPE_VIDEO, options_, inputs_[i]->Options()))
          video = {i, s};
  // Fixed output order: video, audio, subtitle. A kind that was not found still has -1 as its
  // input and is left out.
  for (auto s : {video, audio, subtitle})
    if (s.first >= 0) picked.push_back(s);
  return true;
}

// Creates the output stream for one picked input stream. A copied stream gets its demuxer route at
// once; a decoded one is queued in `pending`, because its stages need the muxer, which Build
// creates only after the streams are added. False means that the task has been failed.
bool TranscodeTask::AddStream(Pipeline& p, int input, int stream) {
  AVFormatContext* oc = p.oc.get();
  TranscodeInput& in = *inputs_[input];
  InputStreamInfo info = in.Stream(stream);
  const std::string label = "stream " + std::to_string(input) + ":" + std::to_string(stream);
  const std::string& name = info.type == AVMEDIA_TYPE_VIDEO   ? options_.video_codec
                            : info.type == AVMEDIA_TYPE_AUDIO ? options_.audio_codec
                                                              : options_.subtitle_codec;
  const AVCodec* encoder = nullptr;
  bool copy = name == "copy";
  if (info.type == AVMEDIA_TYPE_SUBTITLE && !copy) {
    // Copied when the muxer takes them as they are, else converted.
    const AVCodec* wanted = FindEncoder(name, oc->oformat->subtitle_codec);
    // Without a codec name the muxer decides. With one, a stream already in that codec is copied
    // instead of being converted to itself: "srt" on a SubRip input ends up as a copy.
    copy = name.empty() ? MuxerTakesSubtitle(oc->oformat, info.par->codec_id)
                        : wanted && wanted->id == info.par->codec_id;
    if (!copy) {
      const AVCodecDescriptor* d = avcodec_descriptor_get(info.par->codec_id);
      if (!wanted || wanted->type != AVMEDIA_TYPE_SUBTITLE)
        return ctx_.Fail("output", label + ": no subtitle encoder " +
                                       (name.empty() ? std::string("for ") + oc->oformat->name : name)),
               false;
      // Only text subtitles can be converted. An unknown codec has no descriptor and is refused as
      // well.
      if (!d || !(d->props & AV_CODEC_PROP_TEXT_SUB))
        return ctx_.Fail("output", label + ": " + avcodec_get_name(info.par->codec_id) +
                                       " subtitles are pictures and cannot become " + wanted->name),
               false;
      encoder = wanted;
    }
  }
  if (!copy && info.type != AVMEDIA_TYPE_SUBTITLE) {
    AVCodecID fallback =
        info.type == AVMEDIA_TYPE_VIDEO ? oc->oformat->video_codec : oc->oformat->audio_codec;
    encoder = FindEncoder(name, fallback);
    if (!encoder)
      return ctx_.Fail("output", label + ": no encoder " +
                                     (name.empty() ? std::string("for ") + oc->oformat->name : name)),
             false;
    // Catches a name that exists but belongs to another kind, such as an audio encoder given for
    // the video.
    if (encoder->type != info.type)
      return ctx_.Fail("output", label + ": " + encoder->name + " does not encode " +
                                     av_get_media_type_string(info.type)),
             false;
  }
  if (copy) {
    std::string error;
    AVStream* st = AddCopiedStream(oc, info, error);
    if (!st) return ctx_.Fail("output", label + ": " + error), false;
    // The demuxer finds the output stream by this index. The route tables were sized in Build
    // before this call, so the element exists.
    DemuxRoute& r = p.routes[input][stream];
    r.open = true;
    r.copy_stream = st->index;
    p.copied.push_back(st->index);
    return true;
  }
  AVStream* st = avformat_new_stream(oc, nullptr);
  if (!st) return ctx_.Fail("output", "out of memory"), false;
  if (info.metadata) av_dict_copy(&st->metadata, info.metadata, 0);
  // Re-encoded pictures are turned upright; a rotation tag would turn them again.
  av_dict_set(&st->metadata, "rotate", nullptr, 0);
  Pipeline::PendingStage ps;
  ps.input = input, ps.stream = stream;
  StageSetup& s = ps.setup;
  s.ctx = &ctx_;
  s.out = &options_;
  s.in = info;
  // Start times of the input and of the output add up: 10 s on the input and 5 s on the output
  // give 15 s. For an input whose first timestamp is 1.4 s, offset_us becomes 16.4 s, the input
  // time that turns into output time 0.
  const int64_t ss = in.Options().start_us.value_or(0) + options_.start_us.value_or(0);
  s.source_start_us = in.StartUs();
  s.offset_us = in.StartUs() + ss;
  s.duration_us = options_.duration_us;
  s.out_stream = st;
  s.oformat = oc->oformat;
  s.encoder = encoder;
  s.input_hook = output_.VideoInputHook && info.type == AVMEDIA_TYPE_VIDEO;
  s.output_hook = output_.VideoOutputHook && info.type == AVMEDIA_TYPE_VIDEO;
  // `mux` in the setup is still null here; Build fills it in before it constructs the stages.
  p.pending.push_back(std::move(ps));
  return true;
}

}  // namespace engine
