/*
 * Hands encoder events to the UI thread through one locked queue. Post queues a Drain call only if
 * none is pending, so a burst of progress events costs one wake-up. Drain clears that mark under
 * the same lock that shows the queue empty, so an event arriving at that moment is either taken by
 * the loop or causes a new wake. The frame hooks bypass the queue and are simply forwarded when
 * set.
 */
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

void EncoderEventBridge::OnProgress(int task, int64_t position_us, int64_t total_us) {
  // The values follow the order of Event's fields, so a change there must be repeated here and in
  // OnTerminate.
  Post({false, task, position_us, total_us, false, false, {}});
}

void EncoderEventBridge::OnTerminate(int task, bool finished, bool failed, const std::string& error_text) {
  Post({true, task, 0, 0, finished, failed, error_text});
}

void EncoderEventBridge::OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  if (InputHook) InputHook(task, frame, time_us);
}

int EncoderEventBridge::VideoInputHookFirstRow(int task, int height, int64_t time_us) {
  return InputHookFirstRow ? InputHookFirstRow(task, height, time_us) : 0;
}

void EncoderEventBridge::OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  if (OutputHook) OutputHook(task, frame, time_us);
}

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
    // The lock is already released here, so workers can go on posting while a handler runs.
    if (e.terminate) {
      if (Terminate) Terminate(e.task, e.finished, e.failed, e.error);
    } else if (Progress) {
      Progress(e.task, e.position, e.total);
    }
  }
  draining_ = false;
}

}  // namespace conversion
