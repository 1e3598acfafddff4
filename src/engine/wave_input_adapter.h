#pragma once
// An encoder input fed by the application: the adapter's callback fills PCM
// buffers and the adapter stands in for a demuxer. A task uses it with the
// input options "-f waveinput -ar RATE -ac CHANNELS -sample_fmt FMT" and the
// adapter's Id() as the input file name.
//
// Threads: the callback runs on the encoder's demuxing thread of the task
// that reads the adapter. The adapter must outlive every task that uses it;
// one task at a time may read it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace engine {

class TWaveInputAdapter {
 public:
  // Fills `buffer` (`size` bytes of interleaved samples) and returns the
  // number of bytes written, or -1 at the end of the data.
  using TReadWaveData = std::function<int(uint8_t* buffer, int size)>;

  TWaveInputAdapter();
  ~TWaveInputAdapter();
  TWaveInputAdapter(const TWaveInputAdapter&) = delete;
  TWaveInputAdapter& operator=(const TWaveInputAdapter&) = delete;

  void SetOnReadWaveData(TReadWaveData callback);
  // The decimal text that names this adapter as an input file.
  std::string Id() const;
  // Number of buffers delivered since the last Reset (the callback may use
  // it to end the data).
  int64_t Position() const { return position_; }
  void Reset() { position_ = 0; }

  // Engine side: asks the callback for one buffer; -1 at the end.
  int Read(uint8_t* buffer, int size);
  // The live adapter with this Id, or null.
  static TWaveInputAdapter* Find(const std::string& id);

 private:
  const int64_t id_;
  std::atomic<int64_t> position_{0};
  std::mutex callback_mutex_;  // guards callback_
  TReadWaveData callback_;
};

}  // namespace engine
