#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/encoder_types.h"

namespace conversion {

// Carries the encoder's progress and end events from its threads to the UI
// thread: a worker appends to a guarded queue and wakes the UI thread once;
// the UI thread then drains every pending event in order. The frame hooks
// are not queued: they run on the worker that calls them (one call at a
// time per task, tasks side by side) and must stay short.
class EncoderEventBridge : public QObject, public engine::IEncoderEvents {
  Q_OBJECT
 public:
  explicit EncoderEventBridge(QObject* parent = nullptr);

  // UI-thread handlers.
  std::function<void(int task, int64_t position, int64_t total)> Progress;
  std::function<void(int task, bool finished, bool failed, const std::string& error)> Terminate;
  // Worker-thread hooks.
  std::function<void(int task, engine::THookFrame&, int64_t time_us)> InputHook;
  std::function<int(int task, int height, int64_t time_us)> InputHookFirstRow;  // unset: the whole picture
  std::function<void(int task, engine::THookFrame&, int64_t time_us)> OutputHook;

  void OnProgress(int task, int64_t position_us, int64_t total_us) override;
  void OnTerminate(int task, bool finished, bool failed, const std::string& error_text) override;
  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) override;
  int VideoInputHookFirstRow(int task, int height, int64_t time_us) override;
  void OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t time_us) override;

  // Runs every queued event now (the UI thread's drain; tests call it).
  void Drain();

 private:
  struct Event {
    bool terminate = false;
    int task = 0;
    int64_t position = 0, total = 0;
    bool finished = false, failed = false;
    std::string error;
  };
  void Post(Event e);

  std::mutex mutex_;  // guards queue_ and wake_pending_
  std::deque<Event> queue_;
  bool wake_pending_ = false;
  bool draining_ = false;  // UI thread only
};

}  // namespace conversion
