/*
 * Turns merged list items into encoder tasks in two rounds. AddParts either queues a conversion
 * for each source, with shared rates and one size, or takes the sources themselves as parts when
 * CopyJoinExtension allows it. Once that batch has run, AddJoinTasks reads the finished flags in
 * the run table, gathers parts by group key and queues one stream-copy join per complete item.
 * Between the rounds the state lives in parts_ and keys_, which run in parallel, and in
 * incomplete_ and copy_joins_, which hold list indices, so the list must keep its order until the
 * joins are set up.
 */
#include "conversion/merge_run.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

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

// An audio-only source in a group with pictures is built as if it had a
// black picture of the group's size and rate, which the part then gets
// from a generated input; the item is put back as it was afterwards.
class PictureStandIn {
 public:
  // The old values are saved in the initializer list, before the body overwrites them. The height
  // is not 0 here, since GroupPicture clears width and height together and AddPart asks for a
  // positive width.
  PictureStandIn(tasks::TDVDItem& item, int w, int h, double fps) : item_(item), saved_(Fields(item)) {
    item.SourceWidth = item.OutWidth = w;
    item.SourceHeight = item.OutHeight = h;
    item.SourceFrameRate = fps;
    item.SourceAspect = tasks::FloatText(double(w) / h);
    item.AspectClass = 999;
    item.SourceVideoCodec = "rawvideo";
  }
  // Runs on AddPart's failure returns too. The tie must name the fields in the same order as
  // Fields, or values of equal type would be swapped without a compile error.
  ~PictureStandIn() {
    std::tie(item_.SourceWidth, item_.SourceHeight, item_.OutWidth, item_.OutHeight, item_.SourceFrameRate,
             item_.SourceAspect, item_.AspectClass, item_.SourceVideoCodec) = saved_;
  }
  PictureStandIn(const PictureStandIn&) = delete;
  PictureStandIn& operator=(const PictureStandIn&) = delete;

 private:
  using Saved = std::tuple<int, int, int, int, double, std::string, int, std::string>;
  static Saved Fields(const tasks::TDVDItem& i) {
    return {i.SourceWidth,     i.SourceHeight, i.OutWidth,    i.OutHeight,
            i.SourceFrameRate, i.SourceAspect, i.AspectClass, i.SourceVideoCodec};
  }
  tasks::TDVDItem& item_;
  Saved saved_;
};

// The generated black picture: the engine's lavfi input.
std::string BlackPicture(const Picture& p, int64_t duration_us) {
  // The picture runs one second longer than the source, so 5000000 microseconds ask for 6 seconds
  // and the black does not end before the sound.
  return "color=c=black:s=" + std::to_string(p.Width) + "x" + std::to_string(p.Height) +
         ":r=" + tasks::FloatText(p.FrameRate) + ":d=" + tasks::FloatText(double(duration_us) / 1000000 + 1);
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

// The blank in "-ac ", "-ar " and "-r " keeps longer names such as "-acodec" from matching. With
// "-ac 2 -c:a aac" the erase takes "-ac 2 " and leaves "-c:a aac". The shared text goes in front
// after the loop, which would otherwise strip it as well.
std::string WithSharedRates(const std::string& options, const std::string& shared) {
  std::string s = options;
  for (const char* option : {"-b:v", "-b:a", "-ac ", "-ar ", "-r "}) {
    for (size_t at; (at = s.find(option)) != std::string::npos;) {
      // Searching from at + 1 steps over the option's own dash; with no later dash the rest of the
      // string goes.
      const size_t next = s.find('-', at + 1);
      s.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
  }
  return shared + s;
}

std::string JoinOutputName(const std::string& folder, const std::string& key, const std::string& ext,
                           const std::set<std::string>* taken) {
  // A name counts as used when it exists on disk or is in `taken`; a null `taken` leaves just the
  // disk test.
  return engine::FreeOutputName(
      settings::WithSlash(folder) + "Merge Item " + key, ext,
      [taken](const std::string& p) { return engine::NameExists(p) || (taken && taken->count(p)); });
}

std::string CopyJoinExtension(const std::vector<tasks::TDVDItem*>& sources, const BuildContext& ctx) {
  if (sources.size() < 2) return {};
  const tasks::TDVDItem& f = *sources[0];
  std::string ext;
  for (tasks::TDVDItem* s : sources) {
    const bool same = s->SourceVideoCodec == f.SourceVideoCodec &&
                      s->SourceAudioCodec == f.SourceAudioCodec && s->SourceWidth == f.SourceWidth &&
                      s->SourceHeight == f.SourceHeight && s->SourceFrameRate == f.SourceFrameRate &&
                      s->SourceSampleRate == f.SourceSampleRate && s->SourceChannels == f.SourceChannels;
    // A TrimEnd of 0 or less means no end trim, and one at or past the duration cuts nothing.
    const bool whole = s->TrimStart <= 0 && (s->TrimEnd <= 0 || s->TrimEnd >= s->Duration);
    const bool same_volume = s->Volume == -1 || s->Volume == 256;
    if (!same || !whole || !same_volume || s->VideoStreamCount <= 0 || s->AudioStreamCount <= 0 ||
        s->AudioIndex > 0 || s->SubtitleIndex != 0 || s->Merged)
      return {};
    // A question only: the fields the builder writes are put back.
    const auto saved = std::tuple(s->OutWidth, s->OutHeight, s->VideoEncoder, s->AudioEncoder);
    engine::TOutputOptions o;
    const bool built = BuildOutputOptions(*s, ctx, o);
    // Restored before `built` is looked at, so a failed build leaves the item unchanged too.
    std::tie(s->OutWidth, s->OutHeight, s->VideoEncoder, s->AudioEncoder) = saved;
    if (!built) return {};
    if (o.Options.find(" -c:v copy") == std::string::npos ||
        o.Options.find(" -c:a copy") == std::string::npos || o.Options.find("-vol ") != std::string::npos ||
        o.VideoOutputHook || o.VideoInputHook)
      return {};
    // The first source's built output name decides the extension, which std::filesystem returns
    // with its dot.
    if (ext.empty()) ext = fs::path(o.FileName).extension().string();
  }
  return ext;
}

MergeRun::MergeRun(tasks::TaskList& list, engine::TFFEncoder& encoder, SilentTrackWriter& silent)
    : list_(list), encoder_(encoder), silent_(silent) {}

void MergeRun::ClearParts() {
  parts_.clear();
  keys_.clear();
  incomplete_.clear();
  copy_joins_.clear();
  join_failures_ = 0;
}

// "task 3, join: disk full" becomes "Merge failed: join: disk full". The rfind at position 0 is a
// prefix test, so other texts stay whole, and an empty error gives plain "Merge failed".
std::string MergeRun::FailureText(const std::string& error) {
  std::string why = error;
  if (why.rfind("task ", 0) == 0 && why.find(", ") != std::string::npos) why.erase(0, why.find(", ") + 2);
  return "Merge failed" + (why.empty() ? std::string() : ": " + why);
}

SharedRates MergeRun::CommonRates(tasks::TDVDItem& merged, int& force_w, int& force_h) {
  const tasks::FrameSize size = tasks::MergedOutputSize(merged.MergeSources);
  // A source that keeps its size, or sizes that differ (an earlier run has
  // already resolved "keep" to each source's own): one common size.
  force_w = force_h = -1;
  bool force = false;
  int w0 = 0, h0 = 0;
  // Sizes are compared before the probes below, because BuildOutputOptions writes OutWidth and
  // OutHeight and would hide a "keep size" of -1.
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
    // Sources with 6 and 1 channels give 2, while a group of mono sources stays at 1.
    r.Channels = std::min(2, std::max(r.Channels, o.Channels));
    r.SampleRate = std::max(r.SampleRate, o.SampleRate);
    r.FrameRate = std::max(r.FrameRate, o.FrameRate);
  }
  if (!merged.MergeSources.empty()) r.VideoKilobits = int(video_sum / int64_t(merged.MergeSources.size()));
  return r;
}

// Takes the first source that has video as the model for the group. A forced size wins, then the
// source's output size, then its own size; an OutWidth of -1 fails the > 0 test and so falls
// through to SourceWidth.
Picture MergeRun::GroupPicture(const tasks::TDVDItem& merged, int force_w, int force_h, double fps) const {
  Picture pic;
  if (merged.OutWidth == 0 && merged.OutHeight == 0) return pic;  // an audio profile
  for (const auto& s : merged.MergeSources) {
    if (s->VideoStreamCount <= 0) continue;
    pic.Width = force_w > 0 ? force_w : s->OutWidth > 0 ? s->OutWidth : s->SourceWidth;
    pic.Height = force_h > 0 ? force_h : s->OutHeight > 0 ? s->OutHeight : s->SourceHeight;
    break;
  }
  // Clears the lowest bit, so 853 becomes 852; common video pixel formats need even sizes.
  pic.Width &= ~1, pic.Height &= ~1;
  // Without a source that has video both stay 0, and AddPart then generates no black picture.
  if (pic.Width <= 0 || pic.Height <= 0) pic.Width = pic.Height = 0;
  pic.FrameRate = fps > 0 ? fps : 25;
  return pic;
}

bool MergeRun::AddPart(tasks::TDVDItem& source, int p, const std::string& shared, bool force_size,
                       int force_w, int force_h, const Picture& picture, int* threads, std::string& error) {
  BuildContext ctx = Context();
  ctx.MergePartNumber = p;
  std::string track;
  const bool black = picture.Width > 0 && source.VideoStreamCount <= 0 && source.AudioStreamCount > 0;
  std::optional<PictureStandIn> stand_in;
  if (black) stand_in.emplace(source, picture.Width, picture.Height, picture.FrameRate);
  if (source.AudioStreamCount == 0 && source.VideoStreamCount > 0) {
    // Named by group and part, so two merged items never share a track.
    track =
        MergeFolder(ctx) + "temp" + std::to_string(source.MergeGroup + 1) + "-" + std::to_string(p) + ".wav";
    // Two seconds of extra silence: a 10 second source gets a 12 second track, which outlasts its
    // picture.
    const double seconds = double(source.Duration + 2000000) / 1000000;
    // The wait comes before AddInput below, which needs the finished track.
    if (silent_.WriteSilentTrack(track, tasks::FloatText(seconds))) silent_.Wait(process_);
  }
  if (force_size && !black) {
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
    // Input 0 is the source and input 1 the generated file, so here the picture comes from 0 and
    // the sound from 1; the black branch maps them the other way round. Either way the part holds
    // one video and one audio stream.
    output.Options += " -map 0:v:0 -map 1:a:0";
  } else if (black) {
    engine::TInputOptions generated;
    generated.Options = " -f lavfi";
    ok = encoder_.AddInput(task, BlackPicture(picture, source.Duration), generated);
    output.Options += " -map 1:v:0 -map 0:a:0";
  }
  if (ok) ok = encoder_.SetOutput(task, output);
  if (!ok) {
    error = "Cannot do convert, Error: " + encoder_.LastErrorText();
    // The task was already added, so it must be taken out again or the batch would still hold it.
    encoder_.RemoveTask(task);
    return false;
  }
  // Recorded only once the output is set, and pushed together with its key so that one index
  // serves both vectors.
  parts_.push_back(notes.MergePartFile);
  keys_.push_back(std::to_string(source.MergeGroup + 1));
  *threads += notes.RequestedThreads;
  return true;
}

int MergeRun::AddParts(int list_index, RunTable& table) {
  if (list_index < 0 || list_index >= list_.count()) return 0;
  int threads = 0;
  tasks::TDVDItem& merged = list_[list_index];
  ResetProgress(merged);
  for (auto& s : merged.MergeSources) ResetProgress(*s);
  std::vector<tasks::TDVDItem*> sources;
  for (auto& s : merged.MergeSources) sources.push_back(s.get());
  if (const std::string ext = CopyJoinExtension(sources, Context()); !ext.empty()) {
    // Nothing to convert: the join takes the sources themselves.
    for (auto& s : merged.MergeSources) {
      parts_.push_back(s->SourcePath);
      keys_.push_back(std::to_string(merged.MergeGroup + 1));
    }
    // Tells AddJoinTasks not to look for finished flags: these sources get no table entries, and
    // parts_ alone keeps JoinPending true.
    copy_joins_[list_index] = ext;
    return 0;
  }
  int force_w = -1, force_h = -1;
  const SharedRates rates = CommonRates(merged, force_w, force_h);
  const std::string shared = SharedOptionText(rates);
  // Decided before any part is converted: sources without a picture get a
  // black one, so every part has the same streams.
  const Picture picture = GroupPicture(merged, force_w, force_h, rates.FrameRate);
  int p = 0;
  for (size_t k = 0; k < merged.MergeSources.size(); ++k) {
    tasks::TDVDItem& source = *merged.MergeSources[k];
    ResetProgress(source);
    source.MergeGroup = merged.MergeGroup;
    source.Merged = true;  // the builder then names the part file
    std::string error;
    const bool added = AddPart(source, p, shared, force_w > 0, force_w, force_h, picture, &threads, error);
    // Cleared again at once, since CopyJoinExtension turns down sources marked as merged.
    source.Merged = false;
    ++p;
    if (!added) {
      // The loop goes on, so further sources that fail are reported as well; parts already queued
      // still run, but the item is not joined.
      incomplete_.insert(list_index);
      Notice(error);
      continue;
    }
    table.push_back(RunEntry{list_index, true, int(k), false, false});
  }
  return threads;
}

int MergeRun::AddJoinTasks(RunTable& table) {
  std::map<int, bool> finished;  // list index -> every part finished
  for (const RunEntry& e : table) {
    if (!e.MergePart) continue;
    auto it = finished.emplace(e.ListIndex, true).first;
    // One unfinished part makes the whole item false, whatever the order of its entries.
    it->second = it->second && e.Finished;
  }
  RunTable joins;
  join_failures_ = 0;
  // A copy, because incomplete_ loses indices as items are handled below; what remains there
  // afterwards had no parts at all.
  const std::set<int> lost = incomplete_;
  const BuildContext ctx = Context();
  // Each pass removes the parts that share the front key, so the loop ends. Keys 1, 2, 1 give a
  // first pass with files 0 and 2, then one with file 1.
  while (!parts_.empty()) {
    const std::string key = keys_.front();
    std::vector<std::string> paths;
    for (size_t i = 0; i < parts_.size();) {
      if (keys_[i] == key) {
        paths.push_back(parts_[i]);
        parts_.erase(parts_.begin() + long(i));
        keys_.erase(keys_.begin() + long(i));
      } else {
        ++i;
      }
    }
    int index = -1;
    for (int i = 0; i < list_.count(); ++i)
      if (list_[i].Merged && std::to_string(list_[i].MergeGroup + 1) == key) index = i;
    // The item is no longer in the list, and its parts have already been dropped.
    if (index < 0) continue;
    tasks::TDVDItem& item = list_[index];
    ResetProgress(item);
    incomplete_.erase(index);  // counted here, once
    // A missing or unfinished part would make a file that silently lacks it.
    const auto copied = copy_joins_.find(index);
    // An index without part entries reads as false from the map, so it counts as unfinished unless
    // it is a copy join.
    if (lost.count(index) || (copied == copy_joins_.end() && !finished[index]) ||
        paths.size() != item.MergeSources.size()) {
      item.RemainingText = FailureText("a part was not converted");
      ++join_failures_;
      continue;
    }
    // The parts are files the user never named: a failure names the part.
    auto failed = [&](size_t k, const std::string& prefix) {
      const std::string why = k < paths.size() ? "part " + std::to_string(k + 1) + " of " +
                                                     std::to_string(paths.size()) + " cannot be read"
                                               : "the joined file cannot be written";
      Notice(prefix + why);
      item.RemainingText = FailureText(why);
      ++join_failures_;
    };
    const int task = encoder_.AddTask(paths[0], engine::TInputOptions());
    if (task < 0) {
      failed(0, "Title open error: ");
      continue;
    }
    // Starts at 1 because AddTask took the first path; the break leaves k on the input that
    // failed.
    size_t k = 1;
    for (; k < paths.size(); ++k)
      if (!encoder_.AddInput(task, paths[k], engine::TInputOptions())) break;
    engine::TOutputOptions output;
    const std::string ext =
        copied != copy_joins_.end() ? copied->second : fs::path(paths[0]).extension().string();
    output.FileName = JoinOutputName(ctx.OutputFolder, key, ext, ctx.TakenOutputs);
    // Converted parts get their audio laid on one timeline anew; sources
    // joined as they are keep theirs.
    output.Options = copied != copy_joins_.end() ? " -c:v copy -c:a copy -join 1" : " -c:v copy -join 1";
    if (k < paths.size() || !encoder_.SetOutput(task, output)) {
      failed(k, "Cannot do convert, Error: ");
      encoder_.RemoveTask(task);
      continue;
    }
    joins.push_back(RunEntry{index, false, 0, false, false});
  }
  // Items none of whose parts could be added have no part files at all.
  for (int index : incomplete_) {
    if (index < 0 || index >= list_.count()) continue;
    list_[index].RemainingText = FailureText("a part was not converted");
    ++join_failures_;
  }
  incomplete_.clear();
  copy_joins_.clear();
  // Replaced last, since the part entries were needed for the finished flags above.
  table = joins;
  return int(joins.size());
}

}  // namespace conversion
