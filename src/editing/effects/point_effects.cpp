#include "editing/effects/point_effects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editing/effects/vector_clones.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  // n uniformly random 16-bit values (n a multiple of 2 * kLanes).
  void Fill(uint16_t* __restrict out, int n) {
    uint32_t st[kLanes];
    for (int i = 0; i < kLanes; ++i) st[i] = state_[i];
    for (int base = 0; base < n; base += 2 * kLanes) {
      for (int i = 0; i < kLanes; ++i) {
        st[i] ^= st[i] << 13;
        st[i] ^= st[i] >> 17;
        st[i] ^= st[i] << 5;
      }
      // Both halves of every lane, in memory order: no narrowing, one block copy.
      std::memcpy(out + base, st, sizeof st);
    }
    for (int i = 0; i < kLanes; ++i) state_[i] = st[i];
  }
  uint32_t Next32() {
    uint32_t& v = state_[0];
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v;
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

namespace {

void ApplyTable(TFastBMP& bmp, const uint8_t (&table)[256]) {
  const int n = bmp.Width() * 3;
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int i = 0; i < n; ++i) p[i] = table[p[i]];
  }
}

}  // namespace

void ToneCurve(TFastBMP& bmp, int level) {
  uint8_t table[256];
  const int mag = std::abs(level);
  for (int v = 0; v < 256; ++v)
    table[v] = uint8_t(level <= 0 ? std::clamp(v - ((v * mag) >> 8), 0, 255)
                                  : std::clamp(v + ((level * (255 - v)) >> 8), 0, 255));
  ApplyTable(bmp, table);
}

void ContrastCurve(TFastBMP& bmp, int amount) {
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) {
    const int step = (std::abs(128 - v) * amount) / 256;  // truncates toward zero
    table[v] = uint8_t(std::clamp(v <= 126 ? v - step : v + step, 0, 255));
  }
  ApplyTable(bmp, table);
}

namespace {

// A copy of one row with two spare bytes on each side, and every byte's
// position in its pixel (0, 1, 2, 0, ...). With them the sum of a pixel's
// three channels can be formed at each of its bytes in one vector loop.
class PixelRow {
 public:
  explicit PixelRow(int width) : n_(width * 3), bytes_(size_t(n_) + 4, 0), phase_(size_t(n_)) {
    for (int i = 0; i < n_; ++i) phase_[size_t(i)] = uint16_t(i % 3);
  }
  // Loads `row`, each byte mapped through `f`; returns the padded copy.
  template <class F>
  const uint8_t* Load(const uint8_t* __restrict row, F f) {
    uint8_t* __restrict b = bytes_.data() + 2;
    for (int i = 0; i < n_; ++i) b[i] = f(row[i]);
    return b;
  }
  // The sum of the three bytes of the pixel that holds byte i of `b`, in
  // 16 bits so that vector loops keep eight values a register.
  static uint16_t Sum(const uint8_t* __restrict b, const uint16_t* __restrict phase, int i) {
    const uint16_t ahead = uint16_t(b[i] + b[i + 1] + b[i + 2]);
    const uint16_t middle = uint16_t(b[i - 1] + b[i] + b[i + 1]);
    const uint16_t behind = uint16_t(b[i - 2] + b[i - 1] + b[i]);
    return phase[i] == 0 ? ahead : phase[i] == 1 ? middle : behind;
  }
  const uint16_t* phase() const { return phase_.data(); }
  int size() const { return n_; }

 private:
  int n_;
  std::vector<uint8_t> bytes_;
  std::vector<uint16_t> phase_;
};

// SaturationMix for 0 <= s <= 256 (Grayscale, Old film): every step fits
// 16-bit lanes, and g - (s * g) >> 8 never drops below 0, so only the top
// needs a clamp.
QUINTARA_VECTOR_CLONES void SaturationMixNarrow(TFastBMP& bmp, int s) {
  PixelRow row(bmp.Width());
  const int n = row.size();
  const uint16_t* __restrict phase = row.phase();
  const uint16_t k = uint16_t(s);
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    const uint8_t* __restrict b = row.Load(p, [](uint8_t v) { return v; });
    for (int i = 0; i < n; ++i) {
      const uint16_t sum = PixelRow::Sum(b, phase, i);
      const uint16_t g = uint16_t((uint32_t(sum) * 21846u) >> 16);  // sum / 3 for every sum up to 765
      const uint16_t v = uint16_t(g - uint16_t(uint16_t(k * g) >> 8) + uint16_t(uint16_t(k * b[i]) >> 8));
      p[i] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

}  // namespace

void SaturationMix(TFastBMP& bmp, int s) {
  if (bmp.IsEmpty()) return;
  if (s >= 0 && s <= 256) return SaturationMixNarrow(bmp, s);
  // Per pixel the value is base[sum] + part[c], clamped: base over the 766
  // channel sums (g - (s * g) >> 8), part over the 256 channel values.
  int64_t base[766], part[256];
  for (int sum = 0; sum < 766; ++sum) {
    const int64_t g = sum / 3;
    base[sum] = g - ((int64_t(s) * g) >> 8);
  }
  for (int c = 0; c < 256; ++c) part[c] = (int64_t(s) * c) >> 8;
  // part is monotone in c, so its extremes are at 0 and 255.
  const int64_t lo = *std::min_element(base, base + 766) + std::min(part[0], part[255]);
  const int64_t hi = *std::max_element(base, base + 766) + std::max(part[0], part[255]);
  const int w = bmp.Width();
  // The clamp through a table too, when the sums span a small range.
  constexpr int64_t kSpan = 4096;
  if (lo >= -kSpan / 2 && hi < kSpan / 2) {
    uint8_t clamp_table[kSpan];
    uint8_t* clamp = clamp_table + kSpan / 2;
    for (int64_t v = -kSpan / 2; v < kSpan / 2; ++v) clamp[v] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    int16_t b16[766], p16[256];
    for (int k = 0; k < 766; ++k) b16[k] = int16_t(base[k]);
    for (int k = 0; k < 256; ++k) p16[k] = int16_t(part[k]);
    for (int y = 0; y < bmp.Height(); ++y) {
      uint8_t* __restrict p = bmp.Row(y);
      for (int x = 0; x < w; ++x, p += 3) {
        const int b = b16[p[0] + p[1] + p[2]];
        const uint8_t v0 = clamp[b + p16[p[0]]], v1 = clamp[b + p16[p[1]]], v2 = clamp[b + p16[p[2]]];
        p[0] = v0;
        p[1] = v1;
        p[2] = v2;
      }
    }
    return;
  }
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int64_t b = base[p[0] + p[1] + p[2]];
      const uint8_t v0 = uint8_t(std::clamp<int64_t>(b + part[p[0]], 0, 255));
      const uint8_t v1 = uint8_t(std::clamp<int64_t>(b + part[p[1]], 0, 255));
      const uint8_t v2 = uint8_t(std::clamp<int64_t>(b + part[p[2]], 0, 255));
      p[0] = v0;
      p[1] = v1;
      p[2] = v2;
    }
  }
}

void GrayThirds(TFastBMP& bmp) {
  if (bmp.IsEmpty()) return;
  PixelRow row(bmp.Width());
  const int n = row.size();
  const uint16_t* __restrict phase = row.phase();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* __restrict p = bmp.Row(y);
    // (v * 171) >> 9 is v / 3 for every byte value.
    const uint8_t* __restrict t = row.Load(p, [](uint8_t v) { return uint8_t(uint16_t(v * 171) >> 9); });
    for (int i = 0; i < n; ++i) p[i] = uint8_t(PixelRow::Sum(t, phase, i));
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

namespace {

// o[i] := ((r[i] * a) >> 16) - half: the high half of a 16-bit product,
// which the compiler does not find by itself.
void ScaleRandom(const uint16_t* __restrict r, int16_t* __restrict o, int n, uint16_t a, int16_t half) {
  int i = 0;
#ifdef __SSE2__
  const __m128i va = _mm_set1_epi16(int16_t(a)), vh = _mm_set1_epi16(half);
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_sub_epi16(_mm_mulhi_epu16(v, va), vh));
  }
#endif
  for (; i < n; ++i) o[i] = int16_t(int16_t((uint32_t(r[i]) * a) >> 16) - half);
}

// Amplitudes up to 511: offsets stay within +-255 and everything runs in
// 16-bit vector lanes. A random value is drawn for every byte, and all three
// bytes of a pixel take the one drawn for its first byte.
void AddNoiseNarrow(TFastBMP& bmp, int amplitude, NoiseLanes& rng) {
  const int n = bmp.Width() * 3;
  const int padded = (n + 2 + 31) / 32 * 32;
  std::vector<uint16_t> random(static_cast<size_t>(padded));
  std::vector<int16_t> offset(static_cast<size_t>(n) + 2);
  std::vector<uint16_t> phase(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) phase[size_t(i)] = uint16_t(i % 3);
  const uint16_t a = uint16_t(amplitude);
  const int16_t half = int16_t(amplitude / 2);
  for (int y = 0; y < bmp.Height(); ++y) {
    rng.Fill(random.data(), padded);
    const uint16_t* __restrict r = random.data();
    int16_t* __restrict o = offset.data();
    ScaleRandom(r, o, n + 2, a, half);
    const int16_t* __restrict d = offset.data() + 2;
    const uint16_t* __restrict ph = phase.data();
    uint8_t* __restrict p = bmp.Row(y);
    for (int i = 0; i < n; ++i) {
      // All three loads happen, so the choice is a vector select, not a branch.
      const int16_t own = d[i], one_back = d[i - 1], two_back = d[i - 2];
      const int16_t v = int16_t(p[i] + (ph[i] == 0 ? own : ph[i] == 1 ? one_back : two_back));
      p[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
}

void AddNoiseWide(TFastBMP& bmp, int amplitude, NoiseLanes& rng) {
  const int half = amplitude / 2, w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int d = int((uint64_t(rng.Next32()) * uint64_t(amplitude)) >> 32) - half;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(p[c] + d, 0, 255));
    }
  }
}

}  // namespace

void AddNoise(TFastBMP& bmp, int amplitude, uint64_t seed) {
  if (amplitude < 1 || bmp.IsEmpty()) return;
  NoiseLanes rng(seed ? seed : FreshSeed());
  if (amplitude <= 511)
    AddNoiseNarrow(bmp, amplitude, rng);
  else
    AddNoiseWide(bmp, amplitude, rng);
}

}  // namespace effects
