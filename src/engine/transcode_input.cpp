/*
 * Opens a task's input and serves its streams, packets, tags and chapters from one libavformat
 * context, or hands the job to the wave input source when the format says so. Open must succeed
 * before the other calls, since they use the context unchecked. Read passes timestamps on as the
 * container has them, start time included, whereas Seek counts from the file's start.
 */
#include "engine/transcode_input.h"

#include <filesystem>

#include "engine/media_open.h"
#include "engine/wave_input_source.h"

namespace engine {
namespace {

// A file read through libavformat.
class FileInput : public TranscodeInput {
 public:
  bool Open(const std::string& file, const TParsedOptions& options, std::string& error) {
    name_ = file;
    options_ = options;
    MediaOpenOptions o;
    o.format = options.format;
    // Stays null when neither option is set; the first av_dict_set_int allocates it, so ownership
    // moves to `o` only after both.
    AVDictionary* dict = nullptr;
    if (options.sample_rate > 0) av_dict_set_int(&dict, "sample_rate", options.sample_rate, 0);
    if (options.channels > 0) av_dict_set_int(&dict, "channels", options.channels, 0);
    o.demuxer_options.reset(dict);
    o.bounds = &bounds_;
    ctx_ = OpenMediaFile(file, o, error);
    return ctx_ != nullptr;
  }

  int StreamCount() const override { return int(ctx_->nb_streams); }
  // The pointers in the result belong to the context and are valid only while this input lives.
  InputStreamInfo Stream(int index) const override {
    AVStream* st = ctx_->streams[index];
    InputStreamInfo info;
    info.type = st->codecpar->codec_type;
    info.par = st->codecpar;
    info.time_base = st->time_base;
    info.metadata = st->metadata;
    info.disposition = st->disposition;
    if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0)
      info.attached_pic = &st->attached_pic;
    if (info.type == AVMEDIA_TYPE_VIDEO) {
      info.frame_rate = av_guess_frame_rate(ctx_.get(), st, nullptr);
      info.sample_aspect = av_guess_sample_aspect_ratio(ctx_.get(), st, nullptr);
      size_t size = 0;
      const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
      // A matrix is nine int32, 36 bytes; shorter side data is ignored and the picture counts as
      // upright.
      if (matrix && size >= 9 * sizeof(int32_t)) {
        info.display_matrix = matrix;
        info.orientation = OrientationFromMatrix(reinterpret_cast<const int32_t*>(matrix));
      }
    }
    return info;
  }
  int Read(AVPacket* packet) override { return av_read_frame(ctx_.get(), packet); }
  // The target is also the upper limit, so the seek never lands after it. With a start time of
  // 1400000, `us` = 2000000 seeks to 3400000 or earlier.
  int Seek(int64_t us) override {
    return avformat_seek_file(ctx_.get(), -1, INT64_MIN, us + StartUs(), us + StartUs(), 0);
  }
  // An unset duration is AV_NOPTS_VALUE, which is negative, so it becomes -1 just as zero does.
  int64_t DurationUs() const override { return ctx_->duration > 0 ? ctx_->duration : -1; }
  int64_t StartUs() const override { return ctx_->start_time == AV_NOPTS_VALUE ? 0 : ctx_->start_time; }
  const AVDictionary* Metadata() const override { return ctx_->metadata; }
  int ChapterCount() const override { return int(ctx_->nb_chapters); }
  const AVChapter* Chapter(int i) const override { return ctx_->chapters[i]; }
  void SetStopFlag(const std::atomic<bool>* stop) override { bounds_.SetStopFlag(stop); }
  void MarkStart() override { start_ = Identity(); }
  // Without a successful MarkStart this reports no change. A file that has since vanished does
  // count as changed, because its identity is then not `known`.
  bool ChangedSinceStart() const override { return start_.known && Identity() != start_; }

 private:
  struct FileIdentity {
    bool known = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type mtime{};
    bool operator==(const FileIdentity&) const = default;
  };
  FileIdentity Identity() const {
    FileIdentity id;
    std::error_code ec;
    id.size = std::filesystem::file_size(name_, ec);
    if (ec) return FileIdentity{};
    id.mtime = std::filesystem::last_write_time(name_, ec);
    id.known = !ec;
    return id;
  }
  FileIdentity start_;
  ReadBounds bounds_;  // declared first: it outlives the file whose reads it bounds
  InputContextPtr ctx_;
};

}  // namespace

std::unique_ptr<TranscodeInput> OpenTranscodeInput(const std::string& file, const TParsedOptions& options,
                                                   std::string& error) {
  if (options.format == "waveinput") return OpenWaveInputSource(file, options, error);
  auto input = std::make_unique<FileInput>();
  if (!input->Open(file, options, error)) return nullptr;
  return input;
}

}  // namespace engine
