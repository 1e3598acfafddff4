#pragma once
// The run's side of merging: each source of a merged item becomes a part
// file in "MergeVideo" (one shared set of rates, one frame size, a silent
// track where the source has no audio, so every part has the same streams),
// and after the batch the parts of each item are joined by stream copy into
// "Merge Item N" in the output folder. UI thread only.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion/build_context.h"
#include "conversion/run_entry.h"
#include "tasks/task_list.h"

namespace engine {
class TFFEncoder;
}

namespace conversion {

class SilentTrackWriter;

// The rates every part of one merged item is converted with.
struct SharedRates {
  int VideoKilobits = 0;  // mean of the sources'
  int AudioKilobits = 0;  // largest
  int Channels = 0;       // largest, at most 2
  int SampleRate = 0;     // largest
  double FrameRate = 0;   // largest
};

// The rates' option text, "-b:v 900k -b:a 128k -ac 2 -ar 44100 -r 29.97 ";
// a rate that no source gave is left out, except channels and sample rate,
// which then take the silent track's 2 and 44100.
std::string SharedOptionText(const SharedRates& rates);
// `options` without its "-b:v", "-b:a", "-ac", "-ar" and "-r" options (each
// up to the next "-"), behind `shared`.
std::string WithSharedRates(const std::string& options, const std::string& shared);
// The join's output: "Merge Item <key><ext>" in `folder`, or with
// "_(new_i)" before the extension, the smallest i that is free; empty when
// none is (see engine::FreeOutputName).
std::string JoinOutputName(const std::string& folder, const std::string& key, const std::string& ext,
                           const std::set<std::string>* taken);
// Sources that a merge joins as they are: each one's own conversion would
// copy both streams ("-c:v copy" and "-c:a copy": the profile keeps its
// codecs, size, rate and bit rates, the volume, the default audio track, no
// trim, crop, effect or subtitle), and all share codecs, size, frame rate,
// sample rate and channels. Returns the extension the join writes, empty
// when the parts must be converted. The items are left as they were.
std::string CopyJoinExtension(const std::vector<tasks::TDVDItem*>& sources, const BuildContext& ctx);

// The black picture of a group's sources that have none.
struct Picture {
  int Width = 0, Height = 0;  // 0: the group's output has no picture
  double FrameRate = 25;
};

class MergeRun {
 public:
  MergeRun(tasks::TaskList& list, engine::TFFEncoder& encoder, SilentTrackWriter& silent);

  // The argument builder's context for this run's tasks.
  void SetContext(std::function<BuildContext()> c) { context_ = std::move(c); }
  // One-button messages ("Title open error: ...").
  void SetNotice(std::function<void(const std::string&)> n) { notice_ = std::move(n); }
  // Lets window messages run while a silent track is written.
  void SetProcess(std::function<void()> p) { process_ = std::move(p); }

  // MergePending: a group of two or more was confirmed (or "Merge into one
  // file" is ticked); the end of a run that joined then says so.
  bool MergePending() const { return merge_pending_; }
  void SetMergePending(bool on) { merge_pending_ = on; }

  // ListBox_merge: the part files of this run, in the order they were added.
  const std::vector<std::string>& PartFiles() const { return parts_; }
  void ClearParts();

  // Adds the parts of the merged item at `list_index` as encoder tasks, an
  // entry for each to `table`. A part that cannot be added is reported and
  // keeps its item from being joined.
  // Returns the encoder threads the added parts ask for.
  int AddParts(int list_index, RunTable& table);
  // Part files wait for the join, or an item lost a part and must be set
  // back (a merged item has two or more sources, so two or more parts).
  bool JoinPending() const { return !parts_.empty() || !incomplete_.empty(); }
  // After the parts' batch (whose entries `table` holds): one join task per
  // merged item whose parts all finished, `table` replaced by their entries.
  // The part list ends empty. Returns the number of join tasks added.
  int AddJoinTasks(RunTable& table);
  // Merged items of the last AddJoinTasks that got no join task: a part
  // was not converted, or the join could not be set up. Their rows say so.
  int JoinFailures() const { return join_failures_; }
  // The row's text for a merged item that was not joined, from the
  // engine's error ("task 3, join: ..." loses its task number).
  static std::string FailureText(const std::string& error);

 private:
  SharedRates CommonRates(tasks::TDVDItem& merged, int& force_w, int& force_h);
  Picture GroupPicture(const tasks::TDVDItem& merged, int force_w, int force_h, double fps) const;
  bool AddPart(tasks::TDVDItem& source, int p, const std::string& shared, bool force_size, int force_w,
               int force_h, const Picture& picture, int* threads, std::string& error);
  BuildContext Context() const { return context_ ? context_() : BuildContext(); }
  void Notice(const std::string& text) const {
    if (notice_) notice_(text);
  }

  tasks::TaskList& list_;
  engine::TFFEncoder& encoder_;
  SilentTrackWriter& silent_;
  std::function<BuildContext()> context_;
  std::function<void(const std::string&)> notice_;
  std::function<void()> process_;
  bool merge_pending_ = false;
  std::vector<std::string> parts_;
  std::set<int> incomplete_;               // list indices of items with a part left out
  std::vector<std::string> keys_;          // the group number of each part file
  std::map<int, std::string> copy_joins_;  // list index -> extension, for sources joined as they are
  int join_failures_ = 0;
};

}  // namespace conversion
