#pragma once
// Small hand-made pictures for the effect tests.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "editing/effects/fast_bmp.h"
#include "support/fixtures.h"

namespace effects_test {

using effects::TFastBMP;
using Pixel = std::array<int, 3>;  // blue, green, red

// The generated overlay video of the build's program folder. Tests run in
// the build folder, so its "Quintara" folder serves when the program folder
// is not passed in the environment.
inline std::string OverlayFile() {
  const std::filesystem::path given = testsupport::ProgramDir() / "Data/oldfilm.dat";
  if (std::filesystem::exists(given)) return given.string();
  return (std::filesystem::current_path() / "Quintara/Data/oldfilm.dat").string();
}

inline Pixel At(const TFastBMP& b, int x, int y) {
  const uint8_t* p = b.Row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

inline void Set(TFastBMP& b, int x, int y, Pixel v) {
  uint8_t* p = b.Row(y) + x * 3;
  p[0] = uint8_t(v[0]);
  p[1] = uint8_t(v[1]);
  p[2] = uint8_t(v[2]);
}

inline TFastBMP Filled(int w, int h, const std::function<Pixel(int, int)>& f) {
  TFastBMP b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(b, x, y, f(x, y));
  return b;
}

inline TFastBMP Random(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  return Filled(w, h, [&](int, int) { return Pixel{byte(rng), byte(rng), byte(rng)}; });
}

// Every channel the same value.
inline TFastBMP Gray(int w, int h, const std::function<int(int, int)>& f) {
  return Filled(w, h, [&](int x, int y) {
    const int v = f(x, y);
    return Pixel{v, v, v};
  });
}

inline bool SamePixels(const TFastBMP& a, const TFastBMP& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

// A picture viewed inside a larger buffer whose surroundings hold a
// sentinel byte, with rows packed tightly (stride = width * 3): reads past
// the picture see the sentinel, writes past it change the guard.
class Guarded {
 public:
  Guarded(const TFastBMP& content, uint8_t sentinel = 0xA5)
      : sentinel_(sentinel),
        bytes_(size_t(content.Width()) * 3 * content.Height()),
        buffer_(bytes_ + 2 * kGuard, sentinel) {
    view_ = TFastBMP(buffer_.data() + kGuard, content.Width(), content.Height(), content.Width() * 3);
    content.Draw(view_, 0, 0);
  }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  TFastBMP& view() { return view_; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (buffer_[i] != sentinel_ || buffer_[kGuard + bytes_ + i] != sentinel_) return false;
    return true;
  }

 private:
  static constexpr size_t kGuard = 4096;
  uint8_t sentinel_;
  size_t bytes_;
  std::vector<uint8_t> buffer_;
  TFastBMP view_;
};

}  // namespace effects_test
