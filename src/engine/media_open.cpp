/*
 * Opens a media file under a time limit and a stop flag, both checked by FFmpeg through the
 * interrupt callback while it waits for data. OpenMediaFile returns an owned context with its
 * streams analysed, or null with the reason in `error`. On success the time limit is lifted, while
 * the stop flag still ends later reads.
 */
#include "engine/media_open.h"

#include "engine/device_library.h"
#include "engine/stream_info_cache.h"

namespace engine {

// A deadline of 0 means no limit, which a timeout of 0 selects.
void ReadBounds::Arm() {
  deadline_ =
      timeout_.count() > 0 ? (std::chrono::steady_clock::now() + timeout_).time_since_epoch().count() : 0;
}

// A result of 1 makes FFmpeg give up the blocking call; a set stop flag does so whatever the
// deadline.
int ReadBounds::Interrupt(void* opaque) {
  const auto* self = static_cast<const ReadBounds*>(opaque);
  const std::atomic<bool>* stop = self->stop_.load();
  if (stop && stop->load()) return 1;
  const int64_t deadline = self->deadline_.load();
  return deadline != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > deadline ? 1 : 0;
}

const AVInputFormat* FindInputFormat(const std::string& name) {
  if (const AVInputFormat* f = av_find_input_format(name.c_str())) return f;
  // Not a file format: perhaps a device's.
  return RegisterDevices() ? av_find_input_format(name.c_str()) : nullptr;
}

InputContextPtr OpenMediaFile(const std::string& path, MediaOpenOptions& o, std::string& error) {
  const AVInputFormat* forced = nullptr;
  if (!o.format.empty() && !(forced = FindInputFormat(o.format)))
    return error = "unknown input format \"" + o.format + "\"", nullptr;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return error = "out of memory", nullptr;
  if (o.bounds) raw->interrupt_callback = o.bounds->Callback();
  if (o.probe_size > 0) raw->probesize = o.probe_size;
  if (o.analyze_duration_us > 0) raw->max_analyze_duration = o.analyze_duration_us;
  if (o.bounds) o.bounds->Arm();
  int rc = 0;
  {
    DictArg arg(o.demuxer_options);
    rc = avformat_open_input(&raw, path.c_str(), forced, &arg.raw);  // frees raw on failure
  }
  if (rc < 0) return error = "cannot open \"" + path + "\": " + AvErrorText(rc), nullptr;
  // Ownership starts only here, as the failed call above has already freed the context.
  InputContextPtr fmt(raw);
  if (o.bounds) o.bounds->Arm();
  if ((rc = FindStreamInfoOnce(fmt.get(), path)) < 0)
    return error = "cannot read the streams of \"" + path + "\": " + AvErrorText(rc), nullptr;
  if (o.bounds) o.bounds->Disarm();
  if (fmt->nb_streams == 0) return error = "no streams in \"" + path + "\"", nullptr;
  return fmt;
}

}  // namespace engine
