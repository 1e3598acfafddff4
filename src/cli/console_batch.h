#pragma once
// The command line's view of a batch: progress lines on stderr, a stop on
// SIGINT, SIGTERM or SIGHUP, a blocking wait for the end, and the exit code.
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

// Prints the batch's news as it comes (the encoder's threads): a line per
// task at every tenth, and one at its end ("done FILE (note)", "failed:
// reason", "stopped").
class ConsoleProgress : public conversion::BatchEvents {
 public:
  explicit ConsoleProgress(std::ostream& err) : err_(err) {}
  // Names the tasks of the next batch "[i/n] label"; between batches.
  // Without `show_outputs` a done line names no file (temporary parts).
  void Name(const std::vector<std::string>& labels, bool show_outputs = true);

  void OnTaskProgress(int task, int64_t position_us, int64_t total_us) override;
  void OnTaskEnd(int task, const conversion::TaskOutcome& outcome) override;

 private:
  struct Task {
    std::string label;
    int shown_tenth = -1;
  };
  std::mutex mutex_;  // guards tasks_ and err_
  std::vector<Task> tasks_;
  bool show_outputs_ = true;
  std::ostream& err_;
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
