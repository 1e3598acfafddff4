#include "cli/merge_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cli/options_command.h"
#include "cli/profiles_command.h"
#include "conversion/merge_run.h"
#include "conversion/merged_items.h"
#include "conversion/silent_track.h"
#include "engine/ff_encoder.h"
#include "settings/settings_store.h"

extern "C" {
#include <libavutil/log.h>
}

namespace fs = std::filesystem;

namespace cli {
namespace {

std::atomic<bool> g_stop{false};
extern "C" void OnMergeInterrupt(int) { g_stop = true; }

// The encoder's news as progress lines; the tasks are named before each
// batch starts. Events arrive on the encoder's threads.
class MergeProgress : public engine::IEncoderEvents {
 public:
  explicit MergeProgress(std::ostream& err) : err_(err) {}

  void Name(std::vector<std::string> labels, std::vector<std::string> outputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = labels.size();
    tasks_.assign(n, Task());
    for (size_t i = 0; i < n; ++i) {
      tasks_[i].label = "[" + std::to_string(i + 1) + "/" + std::to_string(n) + "] " + labels[i];
      tasks_[i].output = i < outputs.size() ? outputs[i] : std::string();
    }
  }
  bool AllFinished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Task& t : tasks_)
      if (!t.finished) return false;
    return !tasks_.empty();
  }
  bool Finished(int task) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return task >= 0 && task < int(tasks_.size()) && tasks_[size_t(task)].finished;
  }

  void OnProgress(int task, int64_t position_us, int64_t total_us) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (task < 0 || task >= int(tasks_.size()) || total_us <= 0) return;
    Task& t = tasks_[size_t(task)];
    const int tenth = int(std::min<int64_t>(position_us * 10 / total_us, 9));
    if (tenth <= t.shown_tenth) return;
    t.shown_tenth = tenth;
    err_ << t.label << ": " << tenth * 10 << "%" << std::endl;
  }
  void OnTerminate(int task, bool finished, bool failed, const std::string& error_text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (task < 0 || task >= int(tasks_.size())) return;
    Task& t = tasks_[size_t(task)];
    t.finished = finished;
    if (finished)
      err_ << t.label << ": done " << t.output << std::endl;
    else if (failed)
      err_ << t.label << ": failed: " << error_text << std::endl;
    else
      err_ << t.label << ": stopped" << std::endl;
  }

 private:
  struct Task {
    std::string label, output;
    int shown_tenth = -1;
    bool finished = false;
  };
  mutable std::mutex mutex_;  // guards tasks_ and err_
  std::vector<Task> tasks_;
  std::ostream& err_;
};

// Runs the added tasks, up to n at once, until they end or SIGINT stops them.
bool RunBatch(engine::TFFEncoder& encoder, int n, std::ostream& err) {
  if (!encoder.StartTask(n)) {
    err << "cannot start: " << encoder.LastErrorText() << "\n";
    return false;
  }
  while (encoder.IsWorking()) {
    if (g_stop) {
      encoder.Stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  encoder.Wait();
  return !g_stop;
}

// A private folder holding "MergeVideo/", removed with its parts at the end.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "quintara-merge-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    std::error_code ec;
    if (!path_.empty()) fs::create_directories(path_ + "/MergeVideo", ec);
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  const bool parsed = ParseTaskArgs(args, false, a, error);
  if (parsed && a.Files.size() < 2) error = "a merge needs two or more files";
  if (!error.empty()) {
    err << error << "\nusage: quintara-cli merge --profile N [--out DIR] FILE...\n";
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  if (!catalogue.Valid(a.Profile)) {
    err << "no profile " << a.Profile << " (the catalogue has " << catalogue.Profiles.size() << ")\n";
    return 2;
  }
  const std::string out_dir = a.OutDir.empty() ? settings::SettingsStore().OutputDIR() : a.OutDir;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  WorkFolder work;
  if (!fs::is_directory(out_dir, ec) || work.path().empty()) {
    err << "cannot create the output folder " << out_dir << " or a work folder\n";
    return 1;
  }

  engine::TFFDecoder decoder;
  std::vector<std::unique_ptr<tasks::TDVDItem>> sources;
  std::vector<std::string> labels;
  for (const std::string& file : a.Files) {
    PreparedTask t = PrepareTask(decoder, catalogue, a.Profile, file, int(sources.size()), out_dir, nullptr);
    if (!t.Item) {
      err << file << ": " << t.Rejection << std::endl;
      return 1;
    }
    t.Item->Checked = true;
    sources.push_back(std::move(t.Item));
    labels.push_back(fs::path(file).filename().string());
  }
  tasks::TaskList list;
  list.Append(conversion::MakeMergedItem(0, std::move(sources), catalogue.Profiles[size_t(a.Profile)],
                                         a.Profile, QImage()));

  MergeProgress progress(err);
  engine::TFFEncoder encoder(&progress);
  conversion::SilentTrackWriter silent;
  conversion::MergeRun merge(list, encoder, silent);
  conversion::BuildContext ctx =
      DefaultContext(catalogue.Profiles[size_t(a.Profile)], *list[0].MergeSources[0], out_dir);
  ctx.ProgramFolder = work.path();
  merge.SetContext([ctx] { return ctx; });
  bool rejected = false;
  merge.SetNotice([&](const std::string& text) {
    err << text << std::endl;
    rejected = true;
  });
  merge.SetMergePending(true);

  g_stop = false;
  auto previous = std::signal(SIGINT, OnMergeInterrupt);
  conversion::RunTable table;
  merge.AddParts(0, table);
  int status = 1;
  if (!rejected) {
    progress.Name(labels, {});  // the parts are temporary files: not named
    // Sources joined as they are leave no parts to convert.
    const bool ran = table.empty() || RunBatch(encoder, std::min(10, int(table.size())), err);
    for (size_t i = 0; i < table.size(); ++i) table[i].Finished = progress.Finished(int(i));
    encoder.ClearTasks();
    if (ran && (table.empty() || progress.AllFinished()) && merge.AddJoinTasks(table) == 1) {
      const std::string joined = encoder.GetOutputOptions(0, 0).FileName;
      progress.Name({list[0].OutputName}, {joined});
      if (RunBatch(encoder, 1, err) && progress.AllFinished()) {
        out << joined << "\n";
        status = 0;
      }
    }
  }
  std::signal(SIGINT, previous);
  out.flush();
  return status;
}

}  // namespace cli
