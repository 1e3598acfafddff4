/*
 * Turns the task list into JSON on every timer tick and, when the bytes differ from the last ones,
 * leaves them in a one-slot mailbox for the writer thread. Look fills pending_ and wakes Write,
 * which takes the bytes, drops the mutex for the disk work and reports back through writing_ and
 * error_. Flush does one more Look and waits until the slot is empty and no write is under way.
 */
#include "app/task_list_keeper.h"

#include "tasks/task_list.h"
#include "tasks/task_list_file.h"

namespace app {

TaskListKeeper::TaskListKeeper(const tasks::TaskList& list, std::string path, QObject* parent)
    : QObject(parent), list_(list), path_(std::move(path)) {
  connect(&timer_, &QTimer::timeout, this, &TaskListKeeper::Look);
}

TaskListKeeper::~TaskListKeeper() {
  {
    std::lock_guard lock(mutex_);
    // Write tests has_pending_ before it obeys quit_, so bytes still waiting are written before
    // the join returns.
    quit_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void TaskListKeeper::Start(int interval_ms) {
  // What is on the disk now is the starting point: an unchanged list
  // writes nothing.
  last_ = tasks::TaskListToJson(list_);
  if (!writer_.joinable()) writer_ = std::thread([this] { Write(); });
  timer_.start(interval_ms);
}

void TaskListKeeper::Look() {
  QByteArray now = tasks::TaskListToJson(list_);
  if (now == last_) return;
  last_ = now;
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(now);
    has_pending_ = true;
  }
  wake_.notify_all();
}

void TaskListKeeper::Flush() {
  // Before Start there is no thread to empty the slot, so the wait below would not end.
  if (!writer_.joinable()) return;
  Look();
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !has_pending_ && !writing_; });
}

std::string TaskListKeeper::LastError() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void TaskListKeeper::Write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return has_pending_ || quit_; });
    if (!has_pending_) return;
    // Only the newest list matters: earlier ones it replaced are never written.
    QByteArray bytes = std::move(pending_);
    has_pending_ = false;
    writing_ = true;
    lock.unlock();
    std::string error;
    const bool written = tasks::WriteFileAtomically(path_, bytes, &error);
    lock.lock();
    writing_ = false;
    const bool first_failure = !written && error_.empty();
    if (first_failure) error_ = error.empty() ? "the file cannot be written" : error;
    wake_.notify_all();
    if (first_failure) {
      const QString reason = QString::fromStdString(error_);
      // LastError takes this same mutex, so a directly connected slot that calls it would deadlock
      // if the lock were still held here.
      lock.unlock();
      emit WriteFailed(reason);
      lock.lock();
    }
  }
}

}  // namespace app
