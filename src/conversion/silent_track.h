#pragma once
// Silent audio tracks for merge parts whose source has no audio: a WAV file
// (stereo, 44,100 Hz, 16-bit, every sample 1) written by an encoder of its
// own from a wave-input adapter. UI thread, apart from the adapter's
// callback, which runs on the encoder's thread and touches only its buffer.
#include <atomic>
#include <functional>
#include <string>

#include "engine/encoder_types.h"
#include "engine/ff_encoder.h"
#include "engine/wave_input_adapter.h"

namespace conversion {

class SilentTrackWriter : private engine::IEncoderEvents {
 public:
  SilentTrackWriter();
  ~SilentTrackWriter() override;

  // Starts writing `seconds` (FloatText) of silence to `file`; true when the
  // task started. Busy until its batch ends.
  bool WriteSilentTrack(const std::string& file, const std::string& seconds);
  bool Busy() const { return busy_; }
  // Returns once the track is written, calling `process` between looks so
  // the window stays alive.
  void Wait(const std::function<void()>& process);
  std::string LastErrorText() const { return FFEncoder1.LastErrorText(); }

 private:
  void OnTerminate(int task, bool finished, bool failed, const std::string& error) override;
  static int OnReadWaveData(const engine::TWaveInputAdapter& adapter, uint8_t* buffer, int size);

  engine::TWaveInputAdapter WIA;  // outlives the encoder's tasks
  engine::TFFEncoder FFEncoder1;
  std::atomic<bool> busy_{false};  // SilentTrackBusy
};

}  // namespace conversion
