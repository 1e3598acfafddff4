#pragma once
#include <cstdint>

namespace effects {

// The blend table: entry [a][d + 255] = (a * d) >> 8 (arithmetic shift, so
// it rounds down) for weights a in 0..255 and differences d in -255..255.
// Blending s onto t with weight a gives t + entry [a][s - t], kept to the
// low byte. Built once, on first use (thread-safe); read-only afterwards.
using BlendRow = int16_t[511];
const BlendRow* BlendTable();

// t + entry [a][s - t], kept to the low byte; a is limited to 0..255.
inline uint8_t BlendValue(int s, int t, int a) {
  a = a < 0 ? 0 : (a > 255 ? 255 : a);
  return uint8_t(t + ((a * (s - t)) >> 8));
}

}  // namespace effects
