#pragma once
// The command line's view of a batch: progress lines on stderr, a stop on
// SIGINT, SIGTERM or SIGHUP, a blocking wait for the end, and the exit code.
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/batch_runner.h"

namespace cli {

// Exit codes of the converting commands.
inline constexpr int kExitDone = 0;     // every task finished whole
inline constexpr int kExitFailed = 1;   // a file was refused, or a task failed or was stopped
inline constexpr int kExitBadArgs = 2;  // bad arguments
inline constexpr int kExitPartial =
    3;  // all finished, one or more holding less than asked (source cut short)
inline constexpr int kExitInterrupted = 130;  // stopped by SIGINT, SIGTERM or SIGHUP, as a shell counts
// The usage text's lines about them.
inline constexpr const char* kExitCodesText =
    "exit codes: 0 every task finished, 1 a file was refused or a task failed, 2 bad arguments,\n"
    "  3 every task finished but some output holds less than its source announced,\n"
    "  130 interrupted (SIGINT, SIGTERM or SIGHUP): the unfinished outputs are removed\n";

// How the batch's news is shown.
enum class ProgressStyle {
  Lines,     // a line per task at every tenth and at its end
  Terminal,  // a line per task redrawn in place: bar, percent, speed, time left
  Json,      // one JSON object a line on the output, for job runners
};

// Terminal when `err` is the standard error on a terminal that draws, else
// Lines; Json when asked for.
ProgressStyle StyleFor(bool json, const std::ostream& err);

// Prints the batch's news as it comes (the encoder's threads). The end of
// a task reads "done FILE (note)", "failed: reason" or "stopped"; as JSON
// the events "progress", "done", "failed", "stopped" and "skipped", and "batch" with
// the counts at the end.
class ConsoleProgress : public conversion::BatchEvents {
 public:
  // `terminal_rows` gives the terminal's height for the Terminal style
  // (by default that of the standard error; 0 when unknown).
  explicit ConsoleProgress(std::ostream& err, ProgressStyle style = ProgressStyle::Lines,
                           std::ostream* json = nullptr, std::function<int()> terminal_rows = nullptr);
  // Names the tasks of the next batch by their files ("[i/n] name");
  // between batches. Without `show_outputs` an end names no file
  // (temporary parts).
  void Name(const std::vector<std::string>& files, bool show_outputs = true);
  // A file that never became a task, with the reason (already on `err`).
  void Refused(const std::string& file, const std::string& reason);
  // A file left out because its output exists (already on `err`).
  void Skipped(const std::string& file, const std::string& output);
  // The "batch" line with the counts and the exit code, as JSON only.
  void Summary(int exit_code);

  void OnTaskProgress(int task, int64_t position_us, int64_t total_us) override;
  void OnTaskEnd(int task, const conversion::TaskOutcome& outcome) override;

  // The terminal's line of a task: label, bar, percent, speed (media time
  // per wall time), time left; speed and time left as "--" while unknown.
  static std::string BarLine(const std::string& label, int64_t position_us, int64_t total_us, double speed);

 private:
  struct Task {
    std::string file, label;
    int shown = -1;  // the tenth or percent last shown
    int row = -1;    // the terminal row, counted from the first drawn
    std::chrono::steady_clock::time_point started;
    int64_t start_us = 0;
    std::chrono::steady_clock::time_point drawn;
  };
  void Draw(Task& t, const std::string& text);
  std::mutex mutex_;  // guards every member below and the streams
  std::vector<Task> tasks_;
  bool show_outputs_ = true;
  std::ostream& err_;
  ProgressStyle style_;
  std::ostream* json_;
  std::function<int()> terminal_rows_;
  int rows_ = 0;
  int done_ = 0, partial_ = 0, failed_ = 0, stopped_ = 0, refused_ = 0, skipped_ = 0;
};

// Catches SIGINT, SIGTERM and SIGHUP while it lives: the first stops the
// runner (its tasks remove their unfinished files) and keeps it from
// starting another batch. The handler only writes to a pipe; a thread of
// its own reads it and stops the runner, so the waiting thread simply
// blocks on the batch's end.
class InterruptWatch {
 public:
  explicit InterruptWatch(conversion::BatchRunner& runner);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;

 private:
  conversion::BatchRunner& runner_;
  std::thread watcher_;
};

// Starts the runner's tasks (at most `at_once`, or by the stored batch
// count when 0) and blocks until they end. False when nothing started;
// `err` then says why.
bool RunToEnd(conversion::BatchRunner& runner, int at_once, std::ostream& err);

// The exit code for the outcomes of a batch's tasks; `refused` counts the
// files that never became tasks.
int ExitCodeOf(const std::vector<conversion::TaskOutcome>& outcomes, int refused);

}  // namespace cli
