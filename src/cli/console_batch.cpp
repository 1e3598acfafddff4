#include "cli/console_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "settings/processors.h"
#include "settings/settings_store.h"

namespace cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kQuit = 'q';

// The pipe the handler writes to: one watch at a time.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_interrupted{false};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnInterrupt(int) {
  g_interrupted = true;
  const char c = 's';
  if (g_pipe[1] >= 0 && write(g_pipe[1], &c, 1) < 0) g_pipe[1] = g_pipe[1];  // nothing to do on a full pipe
}

}  // namespace

void ConsoleProgress::Name(const std::vector<std::string>& labels, bool show_outputs) {
  std::lock_guard<std::mutex> lock(mutex_);
  show_outputs_ = show_outputs;
  const size_t n = labels.size();
  tasks_.assign(n, Task());
  for (size_t i = 0; i < n; ++i)
    tasks_[i].label = "[" + std::to_string(i + 1) + "/" + std::to_string(n) + "] " + labels[i];
}

void ConsoleProgress::OnTaskProgress(int task, int64_t position_us, int64_t total_us) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0 || task >= int(tasks_.size()) || total_us <= 0) return;
  Task& t = tasks_[size_t(task)];
  const int tenth = int(std::min<int64_t>(position_us * 10 / total_us, 9));
  if (tenth <= t.shown_tenth) return;
  t.shown_tenth = tenth;
  err_ << t.label << ": " << tenth * 10 << "%" << std::endl;
}

void ConsoleProgress::OnTaskEnd(int task, const conversion::TaskOutcome& o) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0 || task >= int(tasks_.size())) return;
  const std::string& label = tasks_[size_t(task)].label;
  if (o.Finished())
    err_ << label << ": done" << (show_outputs_ ? " " + o.Output : "")
         << (o.Note.empty() ? "" : " (" + o.Note + ")") << std::endl;
  else if (o.End == conversion::TaskEnd::Failed)
    err_ << label << ": failed: " << o.Error << std::endl;
  else
    err_ << label << ": stopped" << std::endl;
}

InterruptWatch::InterruptWatch(conversion::BatchRunner& runner) : runner_(runner) {
  g_interrupted = false;
  if (pipe2(g_pipe, O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
  if (g_pipe[0] < 0) return;
  const int fd = g_pipe[0];
  watcher_ = std::thread([this, fd] {
    for (;;) {
      char c = 0;
      const ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == kQuit) return;
      runner_.Stop();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  if (watcher_.joinable()) {
    const char c = kQuit;
    if (write(g_pipe[1], &c, 1) == 1)
      watcher_.join();
    else
      watcher_.detach();
  }
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool InterruptWatch::Interrupted() const { return g_interrupted; }

bool RunToEnd(conversion::BatchRunner& runner, int at_once, std::ostream& err) {
  std::string error;
  const bool started =
      at_once > 0 ? runner.StartAtMost(at_once, error)
                  : runner.Start(settings::SettingsStore().BatchCount(), settings::ProcessorCount(), error);
  if (!started) {
    err << (runner.Stopped() ? "stopped before the conversion started" : "cannot start: " + error) << "\n";
    return false;
  }
  runner.Wait();
  return true;
}

int ExitCodeOf(const std::vector<conversion::TaskOutcome>& outcomes, int refused) {
  bool partial = false;
  if (refused > 0 || outcomes.empty()) return kExitFailed;
  for (const conversion::TaskOutcome& o : outcomes) {
    if (!o.Finished()) return kExitFailed;
    partial = partial || o.End == conversion::TaskEnd::Partial;
  }
  return partial ? kExitPartial : kExitDone;
}

}  // namespace cli
