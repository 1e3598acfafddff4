#include "editing/effects/point_effects.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace effects {

namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void ApplyTable(TFastBMP& bmp, const uint8_t (&table)[256]) {
  const int n = bmp.Width() * 3;
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int i = 0; i < n; ++i) p[i] = table[p[i]];
  }
}

// A small, fast generator (xorshift64*); quality is ample for grain.
struct NoiseSource {
  uint64_t state;
  uint32_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return uint32_t((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
};

uint64_t FreshSeed() {
  static std::atomic<uint64_t> counter{0};
  const uint64_t t = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  return (t ^ (++counter * 0x9E3779B97F4A7C15ull)) | 1;
}

}  // namespace

void ToneCurve(TFastBMP& bmp, int level) {
  uint8_t table[256];
  const int mag = std::abs(level);
  for (int v = 0; v < 256; ++v)
    table[v] = uint8_t(level <= 0 ? Clamp255(v - ((v * mag) >> 8))
                                  : Clamp255(v + ((level * (255 - v)) >> 8)));
  ApplyTable(bmp, table);
}

void ContrastCurve(TFastBMP& bmp, int amount) {
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) {
    const int step = (std::abs(128 - v) * amount) / 256;  // C++ division truncates toward zero
    table[v] = uint8_t(Clamp255(v <= 126 ? v - step : v + step));
  }
  ApplyTable(bmp, table);
}

void SaturationMix(TFastBMP& bmp, int s) {
  // The gray part g - ((s * g) >> 8) per gray level, and the sum / 3 table.
  int gray_part[256];
  for (int g = 0; g < 256; ++g) gray_part[g] = g - ((s * g) >> 8);
  uint8_t third[768];
  for (int i = 0; i < 768; ++i) third[i] = uint8_t(i / 3);
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int base = gray_part[third[p[0] + p[1] + p[2]]];
      p[0] = uint8_t(Clamp255(base + ((s * p[0]) >> 8)));
      p[1] = uint8_t(Clamp255(base + ((s * p[1]) >> 8)));
      p[2] = uint8_t(Clamp255(base + ((s * p[2]) >> 8)));
    }
  }
}

void GrayThirds(TFastBMP& bmp) {
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      // (v * 171) >> 9 is v / 3 for every byte value.
      const uint8_t g = uint8_t(((p[0] * 171) >> 9) + ((p[1] * 171) >> 9) + ((p[2] * 171) >> 9));
      p[0] = p[1] = p[2] = g;
    }
  }
}

namespace {

inline uint8_t PencilLevel(int d1, int d2) {
  if (d1 > 60 || d2 > 60) return 0;
  if (d1 > 35 || d2 > 35) return 60;
  if (d1 > 15 || d2 > 15) return 120;
  if (d1 <= 5 && d2 < 6) return 255;
  return 180;
}

}  // namespace

void PencilEdges(TFastBMP& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0) return;
  int prev = bmp.Row(0)[0];  // the previous pixel's value before the walk
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bmp.Row(y);
    // The row below is still unchanged; the last row compares with itself.
    const uint8_t* below = y + 1 < h ? bmp.Row(y + 1) : p;
    for (int x = 0; x < w; ++x) {
      const int v = p[x * 3];
      const int b = below[x * 3];
      const uint8_t out = PencilLevel(std::abs(v - prev), std::abs(b - v));
      prev = v;
      p[x * 3] = p[x * 3 + 1] = p[x * 3 + 2] = out;
    }
  }
}

void AddNoise(TFastBMP& bmp, int amplitude, uint64_t seed) {
  if (amplitude < 1) return;
  NoiseSource rng{seed ? seed : FreshSeed()};
  const int half = amplitude / 2;
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int r = int((uint64_t(rng.Next()) * uint64_t(amplitude)) >> 32);
      const int d = r - half;
      p[0] = uint8_t(Clamp255(p[0] + d));
      p[1] = uint8_t(Clamp255(p[1] + d));
      p[2] = uint8_t(Clamp255(p[2] + d));
    }
  }
}

}  // namespace effects
