#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "editing/effects/fast_bmp.h"

namespace effects {

// The overlay video of the old-film effect, kept open and read picture by
// picture in a loop. Any video FFmpeg can open serves. Failures never throw:
// Open reports them, and a file that opens but yields no picture makes
// NextOverlay fail, so the caller renders the effect without overlay.
//
// The effects dialog keeps one instance, and the encoder's output hook one
// per running task (each task walks the overlay from its start). An
// internal lock serialises calls all the same.
class OldFilmOverlay {
 public:
  OldFilmOverlay();
  ~OldFilmOverlay();
  OldFilmOverlay(const OldFilmOverlay&) = delete;
  OldFilmOverlay& operator=(const OldFilmOverlay&) = delete;

  // Opens `path` (closing what was open); false with ErrorText() on failure.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;
  std::string ErrorText() const;

  // Back to the first picture.
  bool SeekToStart();

  // The next overlay picture for a frame: decodes one picture, then decodes
  // until one more comes (two pictures per frame), going back to the start
  // whenever the stream ends; returns the last picture resized (bilinear) to
  // width x height. The picture is this object's, valid until the next call;
  // its buffers are kept, so a run of frames of one size allocates nothing.
  // `between_tries` runs after each try that gave no picture (the preview
  // lets window messages run there). Null when nothing is open or the file
  // yields no picture even after going back to the start.
  const TFastBMP* NextOverlay(int width, int height, const std::function<void()>& between_tries = {});

 private:
  struct Decoder;
  enum class Step { Picture, End, Failed };
  Step DecodePicture(TFastBMP& out);
  bool Rewind();
  bool OpenLocked(const std::string& path);

  // Guards everything below; recursive because between_tries may let a
  // window message reach the overlay again.
  mutable std::mutex mutex_;
  std::unique_ptr<Decoder> decoder_;
  std::string error_;
  TFastBMP decoded_;  // the latest picture as decoded
  TFastBMP fitted_;   // decoded_ resized for the caller
};

}  // namespace effects
