#pragma once
// Keeps `TaskList.json` in step with the task list: the list is looked at a
// few times a second on the UI thread, and a changed one is written by a
// thread of the keeper's own, so a slow disk never holds the window.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tasks {
class TaskList;
}

namespace app {

class TaskListKeeper : public QObject {
  Q_OBJECT
 public:
  // `list` outlives the keeper. Nothing is written until Start.
  TaskListKeeper(const tasks::TaskList& list, std::string path, QObject* parent = nullptr);
  ~TaskListKeeper() override;

  void Start(int interval_ms = 400);
  // Writes what the list holds now, if it changed, and waits for the disk.
  void Flush();
  // The first write failure, for a notice; empty while every write worked.
  std::string LastError() const;

 signals:
  // Once, at the first write that fails (from the writer's thread).
  void WriteFailed(const QString& reason);

 private:
  void Look();
  void Write();

  const tasks::TaskList& list_;
  const std::string path_;
  QTimer timer_;
  QByteArray last_;  // UI thread: what was last handed to the writer

  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  QByteArray pending_;
  bool has_pending_ = false;
  bool writing_ = false;
  bool quit_ = false;
  std::string error_;
  std::thread writer_;
};

}  // namespace app
