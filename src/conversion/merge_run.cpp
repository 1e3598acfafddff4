#include "conversion/merge_run.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "conversion/argument_builder.h"
#include "conversion/rate_options.h"
#include "conversion/silent_track.h"
#include "engine/ff_encoder.h"
#include "engine/output_names.h"
#include "settings/program_folder.h"
#include "tasks/apply_profile.h"
#include "tasks/text_helpers.h"

namespace fs = std::filesystem;

namespace conversion {
namespace {

std::string MergeFolder(const BuildContext& ctx) {
  return settings::WithSlash(ctx.ProgramFolder.empty() ? settings::ProgramFolder() : ctx.ProgramFolder) +
         "MergeVideo/";
}

void ResetProgress(tasks::TDVDItem& item) {
  item.Progress = 0;
  item.ProgressPosition = item.ProgressTotal = item.Elapsed = 0;
  item.RemainingText.clear();
}

// The group number in a part's name "Merge_Temp<key>-<p>.ext".
std::string GroupKey(const std::string& part) {
  const std::string name = fs::path(part).filename().string();
  if (name.size() <= 10) return std::string();
  const std::string rest = name.substr(10);
  return rest.substr(0, rest.find('-'));
}

}  // namespace

std::string SharedOptionText(const SharedRates& r) {
  std::string s;
  if (r.VideoKilobits > 0) s += "-b:v " + std::to_string(r.VideoKilobits) + "k ";
  if (r.AudioKilobits > 0) s += "-b:a " + std::to_string(r.AudioKilobits) + "k ";
  s += "-ac " + std::to_string(r.Channels > 0 ? r.Channels : 2) + " ";
  s += "-ar " + std::to_string(r.SampleRate > 0 ? r.SampleRate : 44100) + " ";
  if (r.FrameRate > 0) s += "-r " + tasks::FloatText(r.FrameRate) + " ";
  return s;
}

std::string WithSharedRates(const std::string& options, const std::string& shared) {
  std::string s = options;
  for (const char* option : {"-b:v", "-b:a", "-ac ", "-ar ", "-r "}) {
    for (size_t at; (at = s.find(option)) != std::string::npos;) {
      const size_t next = s.find('-', at + 1);
      s.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
  }
  return shared + s;
}

std::string JoinOutputName(const std::string& folder, const std::string& key, const std::string& ext,
                           const std::set<std::string>* taken) {
  return engine::FreeOutputName(
      settings::WithSlash(folder) + "Merge Item " + key, ext,
      [taken](const std::string& p) { return engine::NameExists(p) || (taken && taken->count(p)); });
}

MergeRun::MergeRun(tasks::TaskList& list, engine::TFFEncoder& encoder, SilentTrackWriter& silent)
    : list_(list), encoder_(encoder), silent_(silent) {}

void MergeRun::ClearParts() {
  parts_.clear();
  incomplete_.clear();
}

SharedRates MergeRun::CommonRates(tasks::TDVDItem& merged, int& force_w, int& force_h) {
  const tasks::FrameSize size = tasks::MergedOutputSize(merged.MergeSources);
  // A source that keeps its size, or sizes that differ (an earlier run has
  // already resolved "keep" to each source's own): one common size.
  force_w = force_h = -1;
  bool force = false;
  int w0 = 0, h0 = 0;
  for (size_t k = 0; k < merged.MergeSources.size(); ++k) {
    const tasks::TDVDItem& s = *merged.MergeSources[k];
    if (s.OutWidth == -1 || s.OutHeight == -1) force = true;
    if (k == 0)
      w0 = s.OutWidth, h0 = s.OutHeight;
    else if (s.OutWidth != w0 || s.OutHeight != h0)
      force = true;
  }
  if (force && size.Width > 0) force_w = size.Width, force_h = size.Height;
  SharedRates r;
  int64_t video_sum = 0;
  const BuildContext ctx = Context();
  for (const auto& s : merged.MergeSources) {
    engine::TOutputOptions probe;
    if (!BuildOutputOptions(*s, ctx, probe)) continue;
    const RateOptions o = ParseRateOptions(probe.Options);
    video_sum += o.VideoBitrate;
    r.AudioKilobits = std::max(r.AudioKilobits, o.AudioBitrate);
    r.Channels = std::min(2, std::max(r.Channels, o.Channels));
    r.SampleRate = std::max(r.SampleRate, o.SampleRate);
    r.FrameRate = std::max(r.FrameRate, o.FrameRate);
  }
  if (!merged.MergeSources.empty()) r.VideoKilobits = int(video_sum / int64_t(merged.MergeSources.size()));
  return r;
}

bool MergeRun::AddPart(tasks::TDVDItem& source, int p, const std::string& shared, bool force_size,
                       int force_w, int force_h, std::string& error) {
  BuildContext ctx = Context();
  ctx.MergePartNumber = p;
  std::string track;
  if (source.AudioStreamCount == 0 && source.VideoStreamCount > 0) {
    // Named by group and part, so two merged items never share a track.
    track =
        MergeFolder(ctx) + "temp" + std::to_string(source.MergeGroup + 1) + "-" + std::to_string(p) + ".wav";
    const double seconds = double(source.Duration + 2000000) / 1000000;
    if (silent_.WriteSilentTrack(track, tasks::FloatText(seconds))) silent_.Wait(process_);
  }
  if (force_size) {
    source.OutWidth = force_w;
    source.OutHeight = force_h;
  }
  engine::TOutputOptions output;
  OutputBuildNotes notes;
  if (!BuildOutputOptions(source, ctx, output, &notes)) {
    error = "Cannot do convert, Error: the options for this file could not be made.";
    return false;
  }
  const InputRecord input = BuildInputOptions(source, ctx);
  output.Options = WithSharedRates(output.Options, shared);
  const int task = encoder_.AddTask(input.FileName, input.Options);
  if (task < 0) {
    error = "Title open error: " + encoder_.LastErrorText();
    return false;
  }
  bool ok = true;
  if (!track.empty()) {
    ok = encoder_.AddInput(task, track, engine::TInputOptions());
    output.Options += " -map 0:v:0 -map 1:a:0";
  }
  if (ok) ok = encoder_.SetOutput(task, output);
  if (!ok) {
    error = "Cannot do convert, Error: " + encoder_.LastErrorText();
    encoder_.RemoveTask(task);
    return false;
  }
  parts_.push_back(notes.MergePartFile);
  return true;
}

void MergeRun::AddParts(int list_index, RunTable& table) {
  if (list_index < 0 || list_index >= list_.count()) return;
  tasks::TDVDItem& merged = list_[list_index];
  ResetProgress(merged);
  for (auto& s : merged.MergeSources) ResetProgress(*s);
  int force_w = -1, force_h = -1;
  const std::string shared = SharedOptionText(CommonRates(merged, force_w, force_h));
  int p = 0;
  for (size_t k = 0; k < merged.MergeSources.size(); ++k) {
    tasks::TDVDItem& source = *merged.MergeSources[k];
    ResetProgress(source);
    source.MergeGroup = merged.MergeGroup;
    source.Merged = true;  // the builder then names the part file
    std::string error;
    const bool added = AddPart(source, p, shared, force_w > 0, force_w, force_h, error);
    source.Merged = false;
    ++p;
    if (!added) {
      incomplete_.insert(list_index);
      Notice(error);
      continue;
    }
    table.push_back(RunEntry{list_index, true, int(k), false, false});
  }
}

int MergeRun::AddJoinTasks(RunTable& table) {
  std::map<int, bool> finished;  // list index -> every part finished
  for (const RunEntry& e : table) {
    if (!e.MergePart) continue;
    auto it = finished.emplace(e.ListIndex, true).first;
    it->second = it->second && e.Finished;
  }
  RunTable joins;
  const BuildContext ctx = Context();
  while (!parts_.empty()) {
    const std::string key = GroupKey(parts_.front());
    std::vector<std::string> paths;
    for (auto it = parts_.begin(); it != parts_.end();) {
      if (GroupKey(*it) == key) {
        paths.push_back(*it);
        it = parts_.erase(it);
      } else {
        ++it;
      }
    }
    int index = -1;
    for (int i = 0; i < list_.count(); ++i)
      if (list_[i].Merged && std::to_string(list_[i].MergeGroup + 1) == key) index = i;
    if (index < 0) continue;
    tasks::TDVDItem& item = list_[index];
    ResetProgress(item);
    // A missing or unfinished part would make a file that silently lacks it.
    if (incomplete_.count(index) || !finished[index] || paths.size() != item.MergeSources.size()) continue;
    const int task = encoder_.AddTask(paths[0], engine::TInputOptions());
    if (task < 0) {
      Notice("Title open error: " + encoder_.LastErrorText());
      continue;
    }
    bool ok = true;
    for (size_t k = 1; ok && k < paths.size(); ++k)
      ok = encoder_.AddInput(task, paths[k], engine::TInputOptions());
    engine::TOutputOptions output;
    output.FileName =
        JoinOutputName(ctx.OutputFolder, key, fs::path(paths[0]).extension().string(), ctx.TakenOutputs);
    output.Options = " -c:v copy -join 1";  // the audio is laid on one timeline anew
    if (ok) ok = encoder_.SetOutput(task, output);
    if (!ok) {
      Notice("Cannot do convert, Error: " + encoder_.LastErrorText());
      encoder_.RemoveTask(task);
      continue;
    }
    joins.push_back(RunEntry{index, false, 0, false, false});
  }
  incomplete_.clear();
  table = joins;
  return int(joins.size());
}

}  // namespace conversion
