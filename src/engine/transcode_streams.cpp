// Stream selection and the set-up of each output stream of a task.
#include "engine/transcode_copy.h"
#include "engine/transcode_metadata.h"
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

// A cover or a still picture among the video streams.
bool IsPicture(const InputStreamInfo& info) {
  return info.attached_pic || info.par->codec_id == AV_CODEC_ID_MJPEG ||
         info.par->codec_id == AV_CODEC_ID_PNG;
}

bool TextSubtitle(AVCodecID id) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  return d && (d->props & AV_CODEC_PROP_TEXT_SUB);
}

// Whether a subtitle stream of codec `id` goes into the output when no -map
// chooses: "copy" takes what the muxer stores as it is (and text it does
// not, in the muxer's own text form); otherwise text goes where the encoder
// (named, or the muxer's) writes text. Pictures never become text.
bool CarriesSubtitle(const AVOutputFormat* of, const std::string& codec, AVCodecID id) {
  if (codec == "copy" && MuxerTakesSubtitle(of, id)) return true;
  const AVCodec* enc = FindEncoder(codec == "copy" ? std::string() : codec, of->subtitle_codec);
  if (!enc || enc->type != AVMEDIA_TYPE_SUBTITLE) return false;
  return enc->id == id || (TextSubtitle(id) && TextSubtitle(enc->id));
}

}  // namespace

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
        const bool match = m.index < 0 || (m.kind ? seen == m.index : s == m.index);
        ++seen;
        if (!match) continue;
        any = true;
        if (m.optional && t == AVMEDIA_TYPE_SUBTITLE &&
            !CarriesSubtitle(of, options_.subtitle_codec, in.Stream(s).par->codec_id))
          continue;
        if (!Disabled(t, options_, in.Options())) picked.emplace_back(m.file, s);
      }
      if (!any && !m.optional)
        return ctx_.Fail("output", "-map matches no stream of \"" + in.Name() + "\""), false;
    }
    return true;
  }
  // Without -map: the largest picture, the audio with most channels, every
  // subtitle stream the container can hold, and a cover picture where the
  // output has no picture of its own.
  std::pair<int, int> video{-1, -1}, audio{-1, -1};
  std::vector<std::pair<int, int>> subtitles;
  int64_t best_area = -1, best_channels = -1;
  for (int i = 0; i < int(inputs_.size()); ++i) {
    TranscodeInput& in = *inputs_[i];
    for (int s = 0; s < in.StreamCount(); ++s) {
      InputStreamInfo info = in.Stream(s);
      if (Disabled(info.type, options_, in.Options())) continue;
      if (info.type == AVMEDIA_TYPE_VIDEO && of->video_codec != AV_CODEC_ID_NONE && !IsPicture(info) &&
          int64_t(info.par->width) * info.par->height > best_area) {
        best_area = int64_t(info.par->width) * info.par->height, video = {i, s};
      } else if (info.type == AVMEDIA_TYPE_AUDIO && of->audio_codec != AV_CODEC_ID_NONE &&
                 info.par->ch_layout.nb_channels > best_channels) {
        best_channels = info.par->ch_layout.nb_channels, audio = {i, s};
      } else if (info.type == AVMEDIA_TYPE_SUBTITLE &&
                 CarriesSubtitle(of, options_.subtitle_codec, info.par->codec_id)) {
        subtitles.emplace_back(i, s);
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
  for (auto s : {video, audio})
    if (s.first >= 0) picked.push_back(s);
  picked.insert(picked.end(), subtitles.begin(), subtitles.end());
  // Without a picture of its own, an audio output keeps the source's cover
  // (even under -vn, which asks for no video, not for no cover).
  if (video.first < 0 && audio.first >= 0 && !inputs_.empty())
    for (int s = 0; s < inputs_[0]->StreamCount() && p.cover.first < 0; ++s)
      if (inputs_[0]->Stream(s).attached_pic) p.cover = {0, s};
  return true;
}

bool TranscodeTask::AddCover(Pipeline& p) {
  if (p.cover.first < 0) return true;
  AVFormatContext* oc = p.oc.get();
  InputStreamInfo info = inputs_[p.cover.first]->Stream(p.cover.second);
  if (MuxerTakesCover(oc->oformat, info.par->codec_id)) {
    std::string error;
    AVStream* st = AddCopiedStream(oc, info, error);
    if (!st) return ctx_.Fail("output", "cover picture: " + error), false;
    st->disposition = AV_DISPOSITION_ATTACHED_PIC;
    DemuxRoute& r = p.routes[p.cover.first][p.cover.second];
    r.open = true;
    r.copy_stream = st->index;
    r.picture = true;
    p.copied.push_back(st->index);
  } else if (MuxerTakesCoverComment(oc->oformat)) {
    // Into the sound's comments (an encoded stream's parameters come later).
    AVStream* sound = nullptr;
    for (unsigned i = 0; i < oc->nb_streams && !sound; ++i)
      if (oc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) sound = oc->streams[i];
    for (const Pipeline::PendingStage& ps : p.pending)
      if (!sound && ps.setup.in.type == AVMEDIA_TYPE_AUDIO) sound = ps.setup.out_stream;
    const std::string comment = CoverComment(info.par, *info.attached_pic);
    if (sound && !comment.empty())
      av_dict_set(&sound->metadata, "METADATA_BLOCK_PICTURE", comment.c_str(), 0);
  }
  return true;
}

// As the ffmpeg tool does: the only picture or the only sound of the output
// is its default, whatever the source marked (one of several tracks).
void TranscodeTask::MarkLoneStreamsDefault(Pipeline& p) {
  for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
    AVStream* lone = nullptr;
    int count = 0;
    for (auto [st, kind] : p.kinds)
      if (kind == type) lone = st, ++count;
    if (count == 1) lone->disposition = AV_DISPOSITION_DEFAULT;
  }
}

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
  // Text the muxer cannot store as it is goes in the muxer's own text form.
  const bool as_muxer = name.empty() || (copy && !MuxerTakesSubtitle(oc->oformat, info.par->codec_id));
  if (info.type == AVMEDIA_TYPE_SUBTITLE && (!copy || as_muxer)) {
    // Copied when the muxer takes them as they are, else converted.
    const AVCodec* wanted = FindEncoder(as_muxer ? std::string() : name, oc->oformat->subtitle_codec);
    copy = as_muxer ? MuxerTakesSubtitle(oc->oformat, info.par->codec_id)
                    : wanted && wanted->id == info.par->codec_id;
    if (!copy) {
      const AVCodecDescriptor* d = avcodec_descriptor_get(info.par->codec_id);
      if (!wanted || wanted->type != AVMEDIA_TYPE_SUBTITLE)
        return ctx_.Fail("output", label + ": no subtitle encoder " +
                                       (as_muxer ? std::string("for ") + oc->oformat->name : name)),
               false;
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
    if (encoder->type != info.type)
      return ctx_.Fail("output", label + ": " + encoder->name + " does not encode " +
                                     av_get_media_type_string(info.type)),
             false;
  }
  if (copy) {
    std::string error;
    AVStream* st = AddCopiedStream(oc, info, error);
    if (!st) return ctx_.Fail("output", label + ": " + error), false;
    st->disposition = KeptDisposition(info.disposition);
    p.kinds.emplace_back(st, info.type);
    DemuxRoute& r = p.routes[input][stream];
    r.open = true;
    r.copy_stream = st->index;
    r.subtitle = info.type == AVMEDIA_TYPE_SUBTITLE;
    p.copied.push_back(st->index);
    return true;
  }
  AVStream* st = avformat_new_stream(oc, nullptr);
  if (!st) return ctx_.Fail("output", "out of memory"), false;
  // Re-encoded pictures are turned upright, so the rotation tag goes too.
  CopyStreamTags(&st->metadata, info.metadata);
  st->disposition = KeptDisposition(info.disposition);
  p.kinds.emplace_back(st, info.type);
  Pipeline::PendingStage ps;
  ps.input = input, ps.stream = stream;
  StageSetup& s = ps.setup;
  s.ctx = &ctx_;
  s.out = &options_;
  s.in = info;
  const int64_t ss = in.Options().start_us.value_or(0) + options_.start_us.value_or(0);
  s.source_start_us = in.StartUs();
  s.offset_us = in.StartUs() + ss;
  s.duration_us = options_.duration_us;
  s.out_stream = st;
  s.oformat = oc->oformat;
  s.encoder = encoder;
  s.input_hook = output_.VideoInputHook && info.type == AVMEDIA_TYPE_VIDEO;
  s.output_hook = output_.VideoOutputHook && info.type == AVMEDIA_TYPE_VIDEO;
  p.pending.push_back(std::move(ps));
  return true;
}

}  // namespace engine
