/*
 * Feeds constant samples from a wave-input adapter through a private encoder into an audio file.
 * WriteSilentTrack queues and starts a single task, busy_ marks it as running, and Wait holds the
 * caller until the end of the batch clears that flag.
 */
#include "conversion/silent_track.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace conversion {
namespace {

// Buffers after which the data ends even without "-t" (about 14 hours).
constexpr int64_t kLastBuffer = 550000;

}  // namespace

SilentTrackWriter::SilentTrackWriter() : FFEncoder1(this) {
  WIA.SetOnReadWaveData([this](uint8_t* buffer, int size) { return OnReadWaveData(WIA, buffer, size); });
}

SilentTrackWriter::~SilentTrackWriter() { FFEncoder1.Stop(); }

int SilentTrackWriter::OnReadWaveData(const engine::TWaveInputAdapter& adapter, uint8_t* buffer, int size) {
  if (adapter.Position() > kLastBuffer) return -1;
  // Signed 16-bit little-endian samples of value 1.
  for (int i = 0; i + 1 < size; i += 2) {
    buffer[i] = 1;
    buffer[i + 1] = 0;
  }
  return size;
}

bool SilentTrackWriter::WriteSilentTrack(const std::string& file, const std::string& seconds) {
  if (busy_) return false;
  FFEncoder1.ClearTasks();
  engine::TInputOptions input;
  input.Options = "-f waveinput -ar 44100 -ac 2 -sample_fmt s16";
  const int task = FFEncoder1.AddTask(WIA.Id(), input);
  if (task < 0) return false;
  engine::TOutputOptions output;
  output.FileName = file;
  output.Options = "-t " + seconds;
  // The task is taken back, so a refused output leaves nothing queued.
  if (!FFEncoder1.SetOutput(task, output)) {
    FFEncoder1.RemoveTask(task);
    return false;
  }
  // Set before the start, since an end reported before StartTask returns would otherwise be
  // overwritten and Wait would loop forever.
  busy_ = true;
  if (!FFEncoder1.StartTask(1)) busy_ = false;
  return busy_;
}

void SilentTrackWriter::Wait(const std::function<void()>& process) {
  if (!process) {  // nothing to do meanwhile: block on the end
    FFEncoder1.Wait();
    busy_ = false;
    return;
  }
  while (busy_) {
    if (process) process();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FFEncoder1.Wait();
}

void SilentTrackWriter::OnTerminate(int task, bool, bool, const std::string&) {
  // A negative index reports the end of the whole batch; the end of a single task leaves the
  // writer busy.
  if (task < 0) busy_ = false;
}

}  // namespace conversion
