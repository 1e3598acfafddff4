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
// One instance is shared by the effects dialog (UI thread) and the encoder's
// output hook (one worker at a time); an internal lock serialises calls.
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
  // whenever the stream ends; the last picture, resized (bilinear) to
  // width x height, goes into `out`. `between_tries` runs after each try
  // that gave no picture (the preview lets window messages run there).
  // False, with `out` untouched, when nothing is open or the file yields no
  // picture even after going back to the start.
  bool NextOverlay(int width, int height, TFastBMP& out, const std::function<void()>& between_tries = {});

 private:
  struct Decoder;
  enum class Step { Picture, End, Failed };
  Step DecodePicture(TFastBMP& out);
  bool Rewind();

  // Guards everything below; recursive because between_tries may let a
  // window message reach the overlay again.
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<Decoder> decoder_;
  std::string error_;
};

}  // namespace effects
