#include "conversion/encoder_event_bridge.h"

#include <QMetaObject>

namespace conversion {

EncoderEventBridge::EncoderEventBridge(QObject* parent) : QObject(parent) {}

void EncoderEventBridge::Post(Event e) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(e));
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake) QMetaObject::invokeMethod(this, &EncoderEventBridge::Drain, Qt::QueuedConnection);
}

void EncoderEventBridge::OnTaskProgress(int task, int64_t position_us, int64_t total_us) {
  Post({Kind::Progress, task, position_us, total_us, {}});
}

void EncoderEventBridge::OnTaskEnd(int task, const TaskOutcome& outcome) {
  Post({Kind::TaskEnd, task, 0, 0, outcome});
}

void EncoderEventBridge::OnBatchEnd() { Post({Kind::BatchEnd, -1, 0, 0, {}}); }

void EncoderEventBridge::Drain() {
  // A handler may open a modal dialog whose loop calls back in here; events
  // must still be handled one after the other, so the outer call goes on.
  if (draining_) return;
  draining_ = true;
  for (;;) {
    Event e;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        wake_pending_ = false;
        break;
      }
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    if (e.kind == Kind::Progress) {
      if (Progress) Progress(e.task, e.position, e.total);
    } else if (e.kind == Kind::TaskEnd) {
      if (TaskEnd) TaskEnd(e.task, e.outcome);
    } else if (BatchEnd) {
      BatchEnd();
    }
  }
  draining_ = false;
}

}  // namespace conversion
