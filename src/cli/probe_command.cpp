/*
 * Probes the named files one after another with a single decoder and prints a JSON line for each,
 * accepted or not. An accepted item moves into a local task list, and that list supplies both the
 * duplicate check and the task count for the next file, so the order of the arguments affects the
 * output. A rejected file does not stop the loop; it is only remembered for the exit code.
 */
#include "cli/probe_command.h"

#include <filesystem>

#include "cli/json_writer.h"
#include "engine/ff_decoder.h"
#include "profiles/tformat.h"
#include "settings/settings_store.h"
#include "tasks/output_path.h"
#include "tasks/source_probe.h"
#include "tasks/task_list.h"

namespace cli {
namespace {

std::string ItemLine(const tasks::TDVDItem& item, const std::string& output_dir) {
  std::error_code ec;
  // This overload reports failure through ec instead of throwing; the size is then meaningless, so
  // -1 is written below.
  auto size = std::filesystem::file_size(item.SourcePath, ec);
  JsonLine j;
  j.Text("path", item.SourcePath)
      .Bool("accepted", true)
      .Int("duration", item.Duration)
      .Text("duration_text", item.DurationText)
      .Int("file_size", ec ? -1 : int64_t(size))
      .Text("size_text", item.SourceSizeText)
      .Int("width", item.SourceWidth)
      .Int("height", item.SourceHeight)
      .Int("rotation", item.SourceRotation)
      .Text("video_codec", item.SourceVideoCodec)
      .Text("audio_codec", item.SourceAudioCodec)
      .Int("video_bitrate", item.SourceVideoBitrate)
      .Int("audio_bitrate", item.SourceAudioBitrate)
      .Number("frame_rate", item.SourceFrameRate)
      .Int("sample_rate", item.SourceSampleRate)
      .Int("channels", item.SourceChannels)
      .Text("aspect", item.SourceAspect)
      .Int("video_streams", item.VideoStreamCount)
      .Int("audio_streams", item.AudioStreamCount)
      .TextList("audio_tracks", item.AudioTracks)
      .TextList("subtitles", item.Subtitles)
      .Text("source_ext", item.SourceExt)
      .Text("output_name", item.OutputName)
      .Text("output_path", tasks::UniqueOutputPath(output_dir, item.OutputName, item.OutputExt))
      .Text("output_size", item.OutputSizeText)
      .Int("thumbnail_width", item.Thumbnail.width())
      .Int("thumbnail_height", item.Thumbnail.height());
  return j.str();
}

}  // namespace

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "usage: quintara-cli probe FILE...\n";
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);  // the JSON lines are the output
  profiles::TFormat profile;
  profile.Ext = ".mp4";
  const std::string output_dir = settings::SettingsStore().OutputDIR();
  tasks::TaskList list;
  engine::TFFDecoder decoder;
  bool all_accepted = true;
  for (const std::string& arg : args) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(arg, ec);
    // Made absolute and normalised so that "a.mp4" and "./a.mp4" give the same text for HasSource.
    // This works on the text alone and does not resolve symbolic links.
    const std::string file = ec ? arg : abs.lexically_normal().string();
    std::string reason;
    if (list.HasSource(file)) {
      reason = "already in the list";
    } else {
      tasks::ProbeInput in;
      in.Profile = &profile;
      // Taken before Append, so the first file sees 0 and a rejected file does not advance the
      // number.
      in.TaskCount = list.count();
      tasks::ProbeOutcome outcome = tasks::Probe(decoder, file, in);
      if (outcome.Item) {
        // The list takes over the item here; outcome.Item must not be used afterwards, and the
        // line is made from what Append returns.
        out << ItemLine(list.Append(std::move(outcome.Item)), output_dir) << "\n";
        continue;
      }
      reason = outcome.Rejection;
    }
    all_accepted = false;
    out << JsonLine().Text("path", file).Bool("accepted", false).Text("reason", reason).str() << "\n";
  }
  out.flush();
  return all_accepted ? 0 : 1;
}

}  // namespace cli
