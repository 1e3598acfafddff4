#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "conversion/batch_runner.h"

namespace conversion {

// Carries a batch's progress and end news from the encoder's threads to the
// UI thread: a worker appends to a guarded queue and wakes the UI thread
// once; the UI thread then drains every pending event in order.
class EncoderEventBridge : public QObject, public BatchEvents {
  Q_OBJECT
 public:
  explicit EncoderEventBridge(QObject* parent = nullptr);

  // UI-thread handlers.
  std::function<void(int task, int64_t position, int64_t total)> Progress;
  std::function<void(int task, const TaskOutcome& outcome)> TaskEnd;
  std::function<void()> BatchEnd;

  void OnTaskProgress(int task, int64_t position_us, int64_t total_us) override;
  void OnTaskEnd(int task, const TaskOutcome& outcome) override;
  void OnBatchEnd() override;

  // Runs every queued event now (the UI thread's drain; tests call it).
  void Drain();

 private:
  enum class Kind { Progress, TaskEnd, BatchEnd };
  struct Event {
    Kind kind = Kind::Progress;
    int task = 0;
    int64_t position = 0, total = 0;
    TaskOutcome outcome;
  };
  void Post(Event e);

  std::mutex mutex_;  // guards queue_ and wake_pending_
  std::deque<Event> queue_;
  bool wake_pending_ = false;
  bool draining_ = false;  // UI thread only
};

}  // namespace conversion
