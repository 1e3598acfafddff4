#include "cli/convert_command.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "cli/options_command.h"
#include "cli/profiles_command.h"
#include "cli/subtitles_command.h"
#include "conversion/run_controller.h"
#include "conversion/subtitle_drawing.h"
#include "engine/ff_encoder.h"
#include "settings/settings_store.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cli {
namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

// Ctrl-C, a kill and a closed terminal all stop the batch the same way, so
// the tasks remove their unfinished files before the program ends.
class InterruptScope {
 public:
  InterruptScope() {
    g_interrupted = false;
    for (size_t i = 0; i < std::size(kSignals); ++i) previous_[i] = std::signal(kSignals[i], OnInterrupt);
  }
  ~InterruptScope() {
    for (size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], previous_[i]);
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  void (*previous_[std::size(kSignals)])(int);
};

struct TaskState {
  std::string label;  // "[2/5] clip.avi"
  std::string output;
  int shown_tenth = -1;
  bool finished = false;
  std::unique_ptr<tasks::TDVDItem> item;  // its subtitle events, for burning in
};

// Prints the encoder's news as it comes, from the encoder's threads.
class ProgressPrinter : public engine::IEncoderEvents {
 public:
  ProgressPrinter(std::vector<TaskState>& tasks, std::ostream& err) : tasks_(tasks), err_(err) {}
  // The encoder whose tasks these are; it tells where each output ended up.
  void SetEncoder(const engine::TFFEncoder* encoder) { encoder_ = encoder; }

  void OnProgress(int task, int64_t position_us, int64_t total_us) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (task < 0 || task >= int(tasks_.size()) || total_us <= 0) return;
    const int tenth = int(std::min<int64_t>(position_us * 10 / total_us, 9));
    TaskState& t = tasks_[size_t(task)];
    if (tenth <= t.shown_tenth) return;
    t.shown_tenth = tenth;
    err_ << t.label << ": " << tenth * 10 << "%" << std::endl;
  }

  // Worker threads, one hook call at a time per task; a call touches only
  // its task's item, and the task states do not change while the batch runs.
  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) override {
    if (task < 0 || task >= int(tasks_.size()) || !tasks_[size_t(task)].item) return;
    conversion::DrawSubtitles(frame.Bits, frame.Width, frame.Height, frame.Stride, *tasks_[size_t(task)].item,
                              time_us);
  }
  int VideoInputHookFirstRow(int task, int height, int64_t time_us) override {
    if (task < 0 || task >= int(tasks_.size()) || !tasks_[size_t(task)].item) return height;
    return conversion::SubtitlesDue(*tasks_[size_t(task)].item, time_us) ? conversion::SubtitleBandTop(height)
                                                                         : height;
  }

  void OnTerminate(int task, bool finished, bool failed, const std::string& error_text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (task < 0 || task >= int(tasks_.size())) return;
    TaskState& t = tasks_[size_t(task)];
    t.finished = finished;
    if (finished && encoder_) t.output = encoder_->GetOutputOptions(task).FileName;
    if (finished) {
      const std::string note =
          encoder_ ? conversion::RunController::ResultText(encoder_->TaskResult(task)) : "";
      err_ << t.label << ": done " << t.output << (note.empty() ? "" : " (" + note + ")") << std::endl;
    } else if (failed)
      err_ << t.label << ": failed: " << error_text << std::endl;
    else
      err_ << t.label << ": stopped" << std::endl;
  }

 private:
  std::mutex mutex_;  // guards tasks_ and err_
  std::vector<TaskState>& tasks_;
  std::ostream& err_;
  const engine::TFFEncoder* encoder_ = nullptr;
};

// Tasks at once when none is asked for: the stored batch count ("Auto" is
// 10), at most 2 when the tasks ask for more than twice the processors.
int DefaultTaskCount(int requested_threads) {
  const int index = settings::SettingsStore().BatchCount();
  int n = index <= 0 || index > 10 ? 10 : index;
  const int cpus = std::max(1, int(std::thread::hardware_concurrency()));
  if (requested_threads > 2 * cpus && n > 2) n = 2;
  return n;
}

// Waits for the batch, stopping it on an interrupt.
void WaitForBatch(engine::TFFEncoder& encoder) {
  while (encoder.IsWorking()) {
    if (g_interrupted) {
      encoder.Stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  encoder.Wait();
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  std::vector<std::string> rest;
  std::string subtitle_file;
  bool no_subtitles = false;  // the settings dialog's "Subtitle: Disable"
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-subtitles")
      no_subtitles = true;
    else if (args[i] != "--subtitle")
      rest.push_back(args[i]);
    else if (i + 1 < args.size())
      subtitle_file = args[++i];
    else
      error = "--subtitle needs a value";
  }
  if (!error.empty() || !ParseTaskArgs(rest, true, a, error)) {
    err << error
        << "\nusage: quintara-cli convert --profile N [--out DIR] [--tasks K] [--from T] [--to T] "
           "[--subtitle FILE] [--no-subtitles] FILE...\n";
    return 2;
  }
  // The added subtitle of every file, as the row's "Add subtitle" gives it.
  tasks::TDVDItem subtitle;
  std::string subtitle_error;
  if (!subtitle_file.empty() && !LoadCommandLineSubtitle(subtitle_file, subtitle, &subtitle_error)) {
    err << SubtitleLoadFailedText(subtitle_file, subtitle_error) << "\n";
    return 1;
  }
  auto choose = [&](tasks::TDVDItem& item) {
    item.KeepSubtitles = !no_subtitles;
    if (subtitle_file.empty() || item.Subtitles.empty()) return;
    item.SubtitleIndex = int(item.Subtitles.size()) - 1;
    item.SubtitleEvents = subtitle.SubtitleEvents;
  };
  av_log_set_level(AV_LOG_QUIET);  // failures arrive as the tasks' error texts
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  if (!catalogue.Valid(a.Profile)) {
    err << "no profile " << a.Profile << " (the catalogue has " << catalogue.Profiles.size() << ")\n";
    return 2;
  }
  std::string out_dir = a.OutDir.empty() ? settings::SettingsStore().OutputDIR() : a.OutDir;
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (!std::filesystem::is_directory(out_dir, ec)) {
    err << "cannot create the output folder " << out_dir << "\n";
    return 1;
  }

  InterruptScope interrupts;  // from here on a signal stops the batch
  std::vector<TaskState> states;
  ProgressPrinter printer(states, err);
  engine::TFFEncoder encoder(&printer);
  printer.SetEncoder(&encoder);
  engine::TFFDecoder decoder;
  std::set<std::string> taken;
  std::set<std::string> sources;
  bool all_ok = true;
  int requested_threads = 0, accepted = 0;
  for (const std::string& file : a.Files) {
    PreparedTask t =
        PrepareTask(decoder, catalogue, a.Profile, file, accepted, out_dir, &taken, a.From, a.To, choose);
    if (t.Item && !sources.insert(t.Item->SourcePath).second)
      t.Rejection = "already in the list", t.Item.reset();
    if (!t.Item) {
      err << file << ": " << t.Rejection << std::endl;
      all_ok = false;
      continue;
    }
    ++accepted;
    const int task = encoder.AddTask(t.Input.FileName, t.Input.Options);
    if (task < 0) {
      err << file << ": Title open error: " << encoder.LastErrorText() << std::endl;
      all_ok = false;
      continue;
    }
    if (!conversion::AddGeneratedInputs(encoder, task, t.GeneratedInputs) ||
        !encoder.SetOutput(task, t.Output)) {
      err << file << ": Cannot do convert, Error: " << encoder.LastErrorText() << std::endl;
      encoder.RemoveTask(task);
      all_ok = false;
      continue;
    }
    taken.insert(t.Output.FileName);
    requested_threads += t.RequestedThreads;
    states.push_back({std::filesystem::path(file).filename().string(), t.Output.FileName, -1, false,
                      subtitle_file.empty() ? nullptr : std::move(t.Item)});
  }
  const int count = int(states.size());
  for (int i = 0; i < count; ++i)
    states[size_t(i)].label.insert(0, "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] ");
  if (count == 0) {
    err << "no task to convert\n";
    return 1;
  }
  const int n = std::min(count, a.Tasks ? *a.Tasks : DefaultTaskCount(requested_threads));
  if (g_interrupted) {
    err << "stopped before the conversion started\n";
    return 1;
  }
  if (!encoder.StartTask(n)) {
    err << "cannot start: " << encoder.LastErrorText() << "\n";
    return 1;
  }
  WaitForBatch(encoder);
  for (const TaskState& s : states) {
    if (s.finished)
      out << s.output << "\n";
    else
      all_ok = false;
  }
  out.flush();
  return all_ok ? 0 : 1;
}

}  // namespace cli
