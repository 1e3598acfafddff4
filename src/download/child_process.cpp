/*
 * Runs a child under a polling loop: each pass of RunChild checks the stop flag and the limit,
 * waits briefly and lets Drain pass the output on. A child still alive after the loop is ended
 * through its process group, and a last Drain collects late output before the outcome is settled.
 */
#include "download/child_process.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <csignal>

namespace download {
namespace {

constexpr int kPollMs = 100;
constexpr int kGraceMs = 1500;
constexpr size_t kErrorTailBytes = 4096;

void Drain(QProcess& p, const ChildRun& run, ChildOutcome& out) {
  const QByteArray data = p.readAllStandardOutput();
  if (!data.isEmpty() && run.Output && !run.Output(data.toStdString())) out.Stopped = true;
  out.ErrorTail += p.readAllStandardError().toStdString();
  if (out.ErrorTail.size() > kErrorTailBytes) out.ErrorTail.erase(0, out.ErrorTail.size() - kErrorTailBytes);
}

// The child leads a process group of its own, so an ending reaches the
// programs it started too (yt-dlp runs ffmpeg).
void SignalGroup(QProcess& p, int signal) {
  // The pid is 0 when no child runs, and kill with 0 would signal this program's own group.
  const qint64 pid = p.processId();
  if (pid > 0) ::kill(-pid_t(pid), signal);
}

}  // namespace

ChildOutcome RunChild(const ChildRun& run) {
  ChildOutcome out;
  QProcess p;
  p.setProgram(run.Program);
  p.setArguments(run.Arguments);
  p.setProcessEnvironment(run.Environment);
  p.setStandardInputFile(QProcess::nullDevice());
  // Makes the child's pid its group id, which SignalGroup's negated pid relies on.
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(5000)) return out;
  out.Started = true;
  QElapsedTimer clock;
  clock.start();
  while (p.state() != QProcess::NotRunning && !out.Stopped) {
    if (run.Stop && run.Stop->load()) {
      out.Stopped = true;
      break;
    }
    if (run.Limit.count() > 0 && clock.elapsed() > run.Limit.count()) {
      out.TimedOut = true;
      break;
    }
    // Without output to read, wait for the end instead, so neither spins.
    if (!p.waitForReadyRead(kPollMs)) p.waitForFinished(kPollMs);
    Drain(p, run, out);
  }
  if (p.state() != QProcess::NotRunning) {
    SignalGroup(p, SIGTERM);
    if (!p.waitForFinished(kGraceMs)) {
      SignalGroup(p, SIGKILL);
      p.waitForFinished(-1);
    }
  }
  Drain(p, run, out);
  // Follows the last Drain because a handler that refuses the final piece also counts as a stop.
  out.Exited = !out.Stopped && !out.TimedOut && p.exitStatus() == QProcess::NormalExit;
  out.ExitCode = out.Exited ? p.exitCode() : -1;
  return out;
}

}  // namespace download
