/*
 * Reports a batch of conversions on the console, turns signals into a stop of the batch and works
 * out the exit status. ConsoleProgress takes the progress and end of each task under one mutex and
 * writes them as plain lines, as terminal rows redrawn in place or as JSON lines. InterruptWatch
 * passes a signal from the handler through a pipe to a thread that calls Stop on the runner.
 * RunToEnd starts the runner and waits for it, and ExitCodeOf then judges the outcomes.
 */
#include "cli/console_batch.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/json_writer.h"
#include "settings/processors.h"
#include "settings/settings_store.h"

namespace cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Must differ from the byte the handler writes, since the watcher takes any other byte as a
// request to stop.
constexpr char kQuit = 'q';

// The pipe the handler writes to: one watch at a time.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_interrupted{false};
// The earlier handling of each signal, at the same index as in kSignals, for the destructor to put
// back.
struct sigaction g_previous[std::size(kSignals)];

// A handler may only make async-signal-safe calls, and write is one of them. Stopping the runner
// is therefore left to the watcher thread.
extern "C" void OnInterrupt(int) {
  g_interrupted = true;
  const char c = 's';
  if (g_pipe[1] >= 0 && write(g_pipe[1], &c, 1) < 0) g_pipe[1] = g_pipe[1];  // nothing to do on a full pipe
}

}  // namespace

ProgressStyle StyleFor(bool json, const std::ostream& err) {
  if (json) return ProgressStyle::Json;
  const char* term = std::getenv("TERM");
  const bool drawing = term && *term && std::strcmp(term, "dumb") != 0;
  // isatty asks about descriptor 2, which says nothing about another stream, so any `err` but
  // std::cerr itself gets plain lines.
  return &err == &std::cerr && drawing && isatty(STDERR_FILENO) ? ProgressStyle::Terminal
                                                                : ProgressStyle::Lines;
}

// Json without a stream falls back to Lines, so the code for the Json style can use json_ without
// a null check.
ConsoleProgress::ConsoleProgress(std::ostream& err, ProgressStyle style, std::ostream* json,
                                 std::function<int()> terminal_rows)
    : err_(err),
      style_(json ? style : (style == ProgressStyle::Json ? ProgressStyle::Lines : style)),
      json_(json),
      terminal_rows_(terminal_rows ? std::move(terminal_rows) : [] {
        // 0 means the height is unknown, and Draw then treats every row as reachable.
        winsize size{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? int(size.ws_row) : 0;
      }) {}

// Starts the rows afresh but leaves the counters alone, so files refused or skipped before this
// call still show in the summary.
void ConsoleProgress::Name(const std::vector<std::string>& files, bool show_outputs) {
  std::lock_guard<std::mutex> lock(mutex_);
  show_outputs_ = show_outputs;
  const size_t n = files.size();
  tasks_.assign(n, Task());
  rows_ = 0;
  for (size_t i = 0; i < n; ++i) {
    tasks_[i].file = files[i];
    tasks_[i].label = "[" + std::to_string(i + 1) + "/" + std::to_string(n) + "] " +
                      std::filesystem::path(files[i]).filename().string();
  }
}

void ConsoleProgress::Refused(const std::string& file, const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++refused_;
  if (style_ == ProgressStyle::Json)
    *json_ << JsonLine().Text("event", "failed").Text("file", file).Text("reason", reason).str() << std::endl;
}

void ConsoleProgress::Skipped(const std::string& file, const std::string& output) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++skipped_;
  if (style_ == ProgressStyle::Json)
    *json_ << JsonLine().Text("event", "skipped").Text("file", file).Text("output", output).str()
           << std::endl;
}

// A refused file counts under "failed" and "refused" but not under "tasks". Two tasks done, one of
// them partial, one failed and one file refused give tasks 3, done 2, partial 1, failed 2, refused
// 1.
void ConsoleProgress::Summary(int exit_code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (style_ != ProgressStyle::Json) return;
  *json_ << JsonLine()
                .Text("event", "batch")
                .Int("tasks", done_ + failed_ + stopped_)
                .Int("done", done_)
                .Int("partial", partial_)
                .Int("failed", failed_ + refused_)
                .Int("stopped", stopped_)
                .Int("refused", refused_)
                .Int("skipped", skipped_)
                .Int("exit", exit_code)
                .str()
         << std::endl;
}

// At 30 s of 120 s and speed 2 the part is 0.25: 6 of 24 cells are filled, the text says 25%, and
// the 90 s of media left take 45 s, shown as 0:00:45. A total of 0 or less counts as no progress.
std::string ConsoleProgress::BarLine(const std::string& label, int64_t position_us, int64_t total_us,
                                     double speed) {
  constexpr int kWidth = 24;
  const double part = total_us > 0 ? std::clamp(double(position_us) / double(total_us), 0.0, 1.0) : 0.0;
  const int filled = int(part * kWidth);
  char tail[64];
  if (speed > 0) {
    const int64_t left = int64_t(double(total_us - std::min(position_us, total_us)) / speed / 1e6 + 0.5);
    std::snprintf(tail, sizeof tail, "%3d%%  %5.1fx  %d:%02d:%02d left", int(part * 100), speed,
                  int(left / 3600), int(left / 60 % 60), int(left % 60));
  } else {
    // Takes the same width as the other form, so the columns stay put once a speed is known.
    std::snprintf(tail, sizeof tail, "%3d%%     --x  -:--:-- left", int(part * 100));
  }
  return label + " [" + std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), '-') + "] " +
         tail;
}

void ConsoleProgress::Draw(Task& t, const std::string& text) {
  // A row that has scrolled off the top cannot be reached: the task goes
  // on in a new row at the bottom.
  const int height = terminal_rows_();
  // The cursor rests on the line below the last row, so in a window of 24 lines a row can be
  // reached while it is at most 23 lines up.
  if (t.row >= 0 && height > 0 && rows_ - t.row >= height) t.row = -1;
  if (t.row < 0) {
    t.row = rows_++;
    err_ << text << "\x1b[K\n";
  } else {
    const int up = rows_ - t.row;  // from the line below the last row
    // Goes up to the row, overwrites it, clears what a longer earlier text left behind and returns
    // to the line below the last row.
    err_ << "\x1b[" << up << "A\r" << text << "\x1b[K\x1b[" << up << "B\r";
  }
  err_.flush();
}

void ConsoleProgress::OnTaskProgress(int task, int64_t position_us, int64_t total_us) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0 || task >= int(tasks_.size()) || total_us <= 0) return;
  Task& t = tasks_[size_t(task)];
  const auto now = std::chrono::steady_clock::now();
  if (t.shown < 0 && t.start_us == 0) {
    t.started = now;
    // At least 1, because 0 marks a task whose clock has not started. Speed is measured from this
    // first report: from 10 s to 16 s of media in 2 s of wall time is 3.
    t.start_us = std::max<int64_t>(position_us, 1);
  }
  const double wall = std::chrono::duration<double>(now - t.started).count();
  // Media time per wall time, once a quarter second has gone by.
  const double speed =
      wall >= 0.25 && position_us > t.start_us ? double(position_us - t.start_us) / 1e6 / wall : 0;
  const int percent = int(std::min<int64_t>(position_us * 100 / total_us, 100));
  switch (style_) {
    case ProgressStyle::Lines: {
      // Capped at 9 so that "100%" is not printed here; the end line tells that. In this style
      // `shown` holds tenths, in the others percents: 47% prints "40%", and the next line comes at
      // 50%.
      const int tenth = std::min(percent / 10, 9);
      if (tenth <= t.shown) return;
      t.shown = tenth;
      err_ << t.label << ": " << tenth * 10 << "%" << std::endl;
      return;
    }
    case ProgressStyle::Terminal:
      // An unchanged percent is still redrawn after 250 ms, to keep the speed and the time left
      // current.
      if (percent == t.shown && now - t.drawn < std::chrono::milliseconds(250)) return;
      t.shown = percent;
      t.drawn = now;
      Draw(t, BarLine(t.label, position_us, total_us, speed));
      return;
    case ProgressStyle::Json: {
      // A percent is written once per task, and the numbers only rise.
      if (percent <= t.shown) return;
      t.shown = percent;
      JsonLine line;
      line.Text("event", "progress").Int("task", task + 1).Text("file", t.file).Int("percent", percent);
      if (speed > 0)
        line.Int("eta_s", int64_t(double(total_us - std::min(position_us, total_us)) / speed / 1e6 + 0.5));
      else
        line.Null("eta_s");
      *json_ << line.str() << std::endl;
      return;
    }
  }
}

void ConsoleProgress::OnTaskEnd(int task, const conversion::TaskOutcome& o) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0 || task >= int(tasks_.size())) return;
  Task& t = tasks_[size_t(task)];
  // A partial result that counts as finished raises both done_ and partial_, so the two must not
  // be added up.
  if (o.Finished())
    ++done_, partial_ += o.End == conversion::TaskEnd::Partial;
  else if (o.End == conversion::TaskEnd::Failed)
    ++failed_;
  else
    ++stopped_;
  if (style_ == ProgressStyle::Json) {
    JsonLine line;
    line.Text("event", o.Finished()                           ? "done"
                       : o.End == conversion::TaskEnd::Failed ? "failed"
                                                              : "stopped")
        .Int("task", task + 1)
        .Text("file", t.file);
    if (o.Finished()) {
      if (show_outputs_) line.Text("output", o.Output);
      line.Bool("partial", o.End == conversion::TaskEnd::Partial);
      if (!o.Note.empty()) line.Text("note", o.Note);
    } else if (o.End == conversion::TaskEnd::Failed) {
      line.Text("reason", o.Error);
    }
    *json_ << line.str() << std::endl;
    return;
  }
  std::string text;
  if (o.Finished())
    text = t.label + ": done" + (show_outputs_ ? " " + o.Output : "") +
           (o.Note.empty() ? "" : " (" + o.Note + ")");
  else if (o.End == conversion::TaskEnd::Failed)
    text = t.label + ": failed: " + o.Error;
  else
    text = t.label + ": stopped";
  if (style_ == ProgressStyle::Terminal)
    Draw(t, text);
  else
    err_ << text << std::endl;
}

InterruptWatch::InterruptWatch(conversion::BatchRunner& runner) : runner_(runner) {
  // The flag and the pipe are made ready before the handlers go in, so the first signal finds
  // both.
  g_interrupted = false;
  if (pipe2(g_pipe, O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
  // Without a pipe no watcher runs, and a signal then only sets the flag that Interrupted returns.
  if (g_pipe[0] < 0) return;
  const int fd = g_pipe[0];
  watcher_ = std::thread([this, fd] {
    for (;;) {
      char c = 0;
      const ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == kQuit) return;
      // The loop goes on after a stop, so a further signal calls Stop again. The runner must
      // outlive this watch.
      runner_.Stop();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  // The old handlers return first, so that no new signal writes to the pipe while it is being
  // closed.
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

// True means the batch ran to its end, not that its tasks succeeded; ExitCodeOf decides that.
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

// Failure outranks partial: done and partial give kExitPartial, but one failed or stopped task,
// one refused file or an empty batch gives kExitFailed.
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
