#pragma once
// A helper program run to its end from the calling thread: an argument
// vector (no shell), no input, its output handed over as it comes, a time
// limit and a stop that end it (SIGTERM, then SIGKILL after a short grace).
#include <QProcessEnvironment>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace download {

struct ChildRun {
  QString Program;
  QStringList Arguments;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  const std::atomic<bool>* Stop = nullptr;
  std::chrono::milliseconds Limit{0};  // 0: no limit
  // Called on the calling thread with each piece of standard output;
  // false ends the child as a stop does.
  std::function<bool(const std::string&)> Output;
};

struct ChildOutcome {
  bool Started = false;
  bool Stopped = false;   // the stop or the output handler ended it
  bool TimedOut = false;  // the limit ended it
  bool Exited = false;    // it ended by itself (not by a signal)
  int ExitCode = -1;
  std::string ErrorTail;  // the last few KB of its error output
};

// Blocks until the child has ended and been reaped. Any thread.
ChildOutcome RunChild(const ChildRun& run);

}  // namespace download
