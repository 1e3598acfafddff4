#include "editing/effects/point_effects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace effects {

namespace {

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
  // top 16 bits for amplitudes up to 65535, so the lanes stay 32 bits wide).
  void Fill(int* __restrict out, int n, uint32_t amplitude) {
    const int half = int(amplitude / 2);
    uint32_t st[kLanes];
    for (int i = 0; i < kLanes; ++i) st[i] = state_[i];
    int chunk[kLanes];
    for (int base = 0; base < n; base += kLanes) {
      for (int i = 0; i < kLanes; ++i) {
        st[i] ^= st[i] << 13;
        st[i] ^= st[i] >> 17;
        st[i] ^= st[i] << 5;
      }
      if (amplitude <= 65535) {
        const uint16_t a16 = uint16_t(amplitude);
        uint16_t hi[kLanes];
        for (int i = 0; i < kLanes; ++i) hi[i] = uint16_t(st[i] >> 16);
        for (int i = 0; i < kLanes; ++i) chunk[i] = int(uint16_t((uint32_t(hi[i]) * a16) >> 16)) - half;
      } else {
        for (int i = 0; i < kLanes; ++i) chunk[i] = int((uint64_t(st[i]) * amplitude) >> 32) - half;
      }
      const int m = std::min(kLanes, n - base);
      for (int i = 0; i < m; ++i) out[base + i] = chunk[i];
    }
    for (int i = 0; i < kLanes; ++i) state_[i] = st[i];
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

// The curves are written as arithmetic on every byte of a row rather than as
// 256-entry tables: the same values, but the compiler can run them as
// vector loops, which a table lookup prevents.
void ToneCurve(TFastBMP& bmp, int level) {
  const int n = bmp.Width() * 3, mag = std::abs(level);
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    if (level <= 0) {
      for (int i = 0; i < n; ++i) p[i] = uint8_t(std::clamp(p[i] - ((p[i] * mag) >> 8), 0, 255));
    } else {
      for (int i = 0; i < n; ++i) p[i] = uint8_t(std::clamp(p[i] + ((level * (255 - p[i])) >> 8), 0, 255));
    }
  }
}

void ContrastCurve(TFastBMP& bmp, int amount) {
  const int n = bmp.Width() * 3;
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    for (int i = 0; i < n; ++i) {
      const int v = p[i];
      const int step = (std::abs(128 - v) * amount) / 256;  // truncates toward zero
      p[i] = uint8_t(std::clamp(v <= 126 ? v - step : v + step, 0, 255));
    }
  }
}

namespace {

// A copy of one row with two spare bytes on each side, and every byte's
// position in its pixel (0, 1, 2, 0, ...). With them the sum of a pixel's
// three channels can be formed at each of its bytes in one vector loop.
class PixelRow {
 public:
  explicit PixelRow(int width) : n_(width * 3), bytes_(size_t(n_) + 4, 0), phase_(size_t(n_)) {
    for (int i = 0; i < n_; ++i) phase_[size_t(i)] = uint8_t(i % 3);
  }
  // Loads `row`, each byte mapped through `f`; returns the padded copy.
  template <class F>
  const uint8_t* Load(const uint8_t* __restrict row, F f) {
    uint8_t* __restrict b = bytes_.data() + 2;
    for (int i = 0; i < n_; ++i) b[i] = f(row[i]);
    return b;
  }
  // The sum of the three bytes of the pixel that holds byte i of `b`.
  static int Sum(const uint8_t* __restrict b, const uint8_t* __restrict phase, int i) {
    const int ahead = b[i] + b[i + 1] + b[i + 2];
    const int middle = b[i - 1] + b[i] + b[i + 1];
    const int behind = b[i - 2] + b[i - 1] + b[i];
    return phase[i] == 0 ? ahead : phase[i] == 1 ? middle : behind;
  }
  const uint8_t* phase() const { return phase_.data(); }
  int size() const { return n_; }

 private:
  int n_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> phase_;
};

}  // namespace

void SaturationMix(TFastBMP& bmp, int s) {
  if (bmp.IsEmpty()) return;
  PixelRow row(bmp.Width());
  const int n = row.size();
  const uint8_t* __restrict phase = row.phase();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    const uint8_t* __restrict b = row.Load(p, [](uint8_t v) { return v; });
    for (int i = 0; i < n; ++i) {
      const int g = (PixelRow::Sum(b, phase, i) * 21846) >> 16;  // the sum / 3, exactly, up to 765
      p[i] = uint8_t(std::clamp(g - ((s * g) >> 8) + ((s * b[i]) >> 8), 0, 255));
    }
  }
}

void GrayThirds(TFastBMP& bmp) {
  if (bmp.IsEmpty()) return;
  PixelRow row(bmp.Width());
  const int n = row.size();
  const uint8_t* __restrict phase = row.phase();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    // (v * 171) >> 9 is v / 3 for every byte value.
    const uint8_t* __restrict t = row.Load(p, [](uint8_t v) { return uint8_t((v * 171) >> 9); });
    for (int i = 0; i < n; ++i) p[i] = uint8_t(PixelRow::Sum(t, phase, i));
  }
}

void PencilEdges(TFastBMP& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0) return;
  // gray[0] is the previous pixel in reading order, gray[x + 1] pixel x, both
  // as they were before the walk; `low` the row below, not changed yet.
  std::vector<int16_t> gray(static_cast<size_t>(w) + 1), low(static_cast<size_t>(w));
  std::vector<uint8_t> level(static_cast<size_t>(w));
  gray[0] = bmp.Row(0)[0];
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bmp.Row(y);
    const uint8_t* below = y + 1 < h ? bmp.Row(y + 1) : p;  // the last row compares with itself
    for (int x = 0; x < w; ++x) {
      gray[x + 1] = p[x * 3];
      low[x] = below[x * 3];
    }
    const int16_t* __restrict g = gray.data();
    const int16_t* __restrict b = low.data();
    uint8_t* __restrict out = level.data();
    for (int x = 0; x < w; ++x) {
      // Every rule compares the larger difference: d1 <= 5 and d2 < 6 is max <= 5.
      const int v = g[x + 1];
      const int m = std::max(std::abs(v - g[x]), std::abs(b[x] - v));
      out[x] = uint8_t(m > 60 ? 0 : m > 35 ? 60 : m > 15 ? 120 : m > 5 ? 180 : 255);
    }
    for (int x = 0; x < w; ++x) p[x * 3] = p[x * 3 + 1] = p[x * 3 + 2] = out[x];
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
