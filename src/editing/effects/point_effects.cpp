#include "editing/effects/point_effects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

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

// Sixteen independent xorshift32 generators side by side, so the compiler
// can run them as vector lanes; quality is ample for grain.
class NoiseLanes {
 public:
  static constexpr int kLanes = 16;
  explicit NoiseLanes(uint64_t seed) {
    for (int i = 0; i < kLanes; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      state_[i] = uint32_t(seed >> 32) | 1;
    }
  }
  // n offsets r - amplitude / 2, r uniform in 0 .. amplitude - 1 (from the
  // top 16 bits for amplitudes up to 65536, so the lanes stay 32 bits wide).
  void Fill(int* out, int n, uint32_t amplitude) {
    const int half = int(amplitude / 2);
    const bool narrow = amplitude <= 65536;
    for (int base = 0; base < n; base += kLanes) {
      uint32_t x[kLanes];
      for (int i = 0; i < kLanes; ++i) {
        uint32_t v = state_[i];
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        state_[i] = x[i] = v;
      }
      int chunk[kLanes];
      if (narrow) {
        for (int i = 0; i < kLanes; ++i) chunk[i] = int(((x[i] >> 16) * amplitude) >> 16) - half;
      } else {
        for (int i = 0; i < kLanes; ++i) chunk[i] = int((uint64_t(x[i]) * amplitude) >> 32) - half;
      }
      const int m = std::min(kLanes, n - base);
      for (int i = 0; i < m; ++i) out[base + i] = chunk[i];
    }
  }

 private:
  uint32_t state_[kLanes];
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
  const int w = bmp.Width(), n = w * 3;
  std::vector<int> base(static_cast<size_t>(n));
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    int* __restrict b = base.data();
    for (int x = 0; x < w; ++x) {
      const int v = gray_part[third[p[x * 3] + p[x * 3 + 1] + p[x * 3 + 2]]];
      b[x * 3] = b[x * 3 + 1] = b[x * 3 + 2] = v;
    }
    // One vector loop over the bytes of the row.
    for (int i = 0; i < n; ++i) p[i] = uint8_t(std::clamp(b[i] + ((s * p[i]) >> 8), 0, 255));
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

void PencilEdges(TFastBMP& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0) return;
  // Every rule compares the larger difference (d1 <= 5 and d2 < 6 is the
  // same as max(d1, d2) <= 5), so one table of 256 levels serves.
  uint8_t level[256];
  for (int m = 0; m < 256; ++m)
    level[m] = uint8_t(m > 60 ? 0 : m > 35 ? 60 : m > 15 ? 120 : m <= 5 ? 255 : 180);
  std::vector<int> gray(static_cast<size_t>(w) + 1);  // [0] is the previous pixel
  gray[0] = bmp.Row(0)[0];
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bmp.Row(y);
    // The row below is still unchanged; the last row compares with itself.
    const uint8_t* below = y + 1 < h ? bmp.Row(y + 1) : p;
    for (int x = 0; x < w; ++x) gray[x + 1] = p[x * 3];
    for (int x = 0; x < w; ++x) {
      const int v = gray[x + 1];
      const int m = std::max(std::abs(v - gray[x]), std::abs(below[x * 3] - v));
      p[x * 3] = p[x * 3 + 1] = p[x * 3 + 2] = level[m];
    }
    gray[0] = gray[w];  // the next row's first pixel compares with this row's last
  }
}

void AddNoise(TFastBMP& bmp, int amplitude, uint64_t seed) {
  if (amplitude < 1) return;
  NoiseLanes rng(seed ? seed : FreshSeed());
  const int w = bmp.Width(), n = w * 3;
  std::vector<int> offset(static_cast<size_t>(w));
  std::vector<int16_t> per_byte(static_cast<size_t>(n));
  for (int y = 0; y < bmp.Height(); ++y) {
    rng.Fill(offset.data(), w, uint32_t(amplitude));
    for (int x = 0; x < w; ++x) {
      // Offsets past +-255 clamp the same way, and then fit 16 bits.
      const int16_t d = int16_t(std::clamp(offset[x], -255, 255));
      per_byte[x * 3] = per_byte[x * 3 + 1] = per_byte[x * 3 + 2] = d;
    }
    uint8_t* __restrict p = bmp.Row(y);
    const int16_t* __restrict d = per_byte.data();
    for (int i = 0; i < n; ++i) p[i] = uint8_t(std::clamp(p[i] + d[i], 0, 255));
  }
}

}  // namespace effects
