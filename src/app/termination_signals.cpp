/*
 * Moves a signal out of handler context into the Qt event loop: the handler writes one byte to a
 * socket pair, and a notifier on the other end reads it and calls the stored callback.
 */
#include "app/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace app {
namespace {
int fds[2] = {-1, -1};  // the handler writes to [0], the UI thread reads [1]

void Handler(int) {
  char c = 1;
  // write() is async-signal-safe; running the callback here would not be.
  [[maybe_unused]] ssize_t n = ::write(fds[0], &c, 1);
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
  notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char c;
    [[maybe_unused]] ssize_t n = ::read(fds[1], &c, 1);
    if (on_signal_) on_signal_();
  });
  struct sigaction sa {};
  sa.sa_handler = Handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // Default actions return before the sockets close, so later signals do not write to closed
  // descriptors.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
  ::close(fds[0]);
  ::close(fds[1]);
  fds[0] = fds[1] = -1;
}

}  // namespace app
