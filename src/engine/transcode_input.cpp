#include "engine/transcode_input.h"

#include <filesystem>

#include "engine/stream_info_cache.h"
#include "engine/wave_input_source.h"

namespace engine {
namespace {

// A file read through libavformat.
class FileInput : public TranscodeInput {
 public:
  bool Open(const std::string& file, const TParsedOptions& options, std::string& error) {
    name_ = file;
    options_ = options;
    const AVInputFormat* fmt = nullptr;
    if (!options.format.empty() && !(fmt = av_find_input_format(options.format.c_str()))) {
      error = "unknown input format \"" + options.format + "\"";
      return false;
    }
    AVDictionary* dict = nullptr;
    if (options.sample_rate > 0) av_dict_set_int(&dict, "sample_rate", options.sample_rate, 0);
    if (options.channels > 0) av_dict_set_int(&dict, "channels", options.channels, 0);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return error = "out of memory", false;
    raw->interrupt_callback.callback = &FileInput::Interrupt;
    raw->interrupt_callback.opaque = this;
    int rc = avformat_open_input(&raw, file.c_str(), fmt, &dict);
    av_dict_free(&dict);
    if (rc < 0) {
      error = "cannot open \"" + file + "\": " + AvErrorText(rc);
      return false;
    }
    ctx_.reset(raw);
    if ((rc = FindStreamInfoOnce(raw, file)) < 0) {
      error = "cannot read the streams of \"" + file + "\": " + AvErrorText(rc);
      return false;
    }
    if (raw->nb_streams == 0) {
      error = "no streams in \"" + file + "\"";
      return false;
    }
    return true;
  }

  int StreamCount() const override { return int(ctx_->nb_streams); }
  InputStreamInfo Stream(int index) const override {
    AVStream* st = ctx_->streams[index];
    InputStreamInfo info;
    info.type = st->codecpar->codec_type;
    info.par = st->codecpar;
    info.time_base = st->time_base;
    info.metadata = st->metadata;
    if (info.type == AVMEDIA_TYPE_VIDEO) {
      info.frame_rate = av_guess_frame_rate(ctx_.get(), st, nullptr);
      info.sample_aspect = av_guess_sample_aspect_ratio(ctx_.get(), st, nullptr);
      size_t size = 0;
      const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
      if (matrix && size >= 9 * sizeof(int32_t)) {
        info.display_matrix = matrix;
        info.orientation = OrientationFromMatrix(reinterpret_cast<const int32_t*>(matrix));
      }
    }
    return info;
  }
  int Read(AVPacket* packet) override { return av_read_frame(ctx_.get(), packet); }
  int Seek(int64_t us) override {
    return avformat_seek_file(ctx_.get(), -1, INT64_MIN, us + StartUs(), us + StartUs(), 0);
  }
  int64_t DurationUs() const override { return ctx_->duration > 0 ? ctx_->duration : -1; }
  int64_t StartUs() const override { return ctx_->start_time == AV_NOPTS_VALUE ? 0 : ctx_->start_time; }
  void SetStopFlag(const std::atomic<bool>* stop) override { stop_ = stop; }
  void MarkStart() override { start_ = Identity(); }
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
  static int Interrupt(void* opaque) {
    const std::atomic<bool>* stop = static_cast<FileInput*>(opaque)->stop_.load();
    return stop && stop->load() ? 1 : 0;
  }
  InputContextPtr ctx_;
  std::atomic<const std::atomic<bool>*> stop_{nullptr};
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
