#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace app {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a kill, Ctrl-C) into a call on
// the UI thread, so the program can stop its conversion and remove its
// unfinished files before it ends. One instance per program.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(std::function<void()> on_signal, QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
