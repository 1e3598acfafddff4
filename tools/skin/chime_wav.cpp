/*
 * Synthesises the chime in floating point and packs it into a WAV byte array. chimeWav mixes two
 * delayed notes per channel while tracking the peak, then makes a second pass to scale and write
 * the samples, because the gain is known only once all frames are computed.
 */
#include "chime_wav.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

#include "output_folder.h"

namespace skin {

namespace {

constexpr int kRate = 44100;
constexpr double kLength = 0.6;
constexpr double kPi = 3.14159265358979323846;

// One bell-like note: a sine with two soft overtones and an exponential decay.
double note(double t, double freq) {
  // Silence before the start lets the caller delay a note by passing a shifted time.
  if (t < 0) return 0;
  const double attack = std::min(1.0, t / 0.006);
  const double decay = std::exp(-t / 0.17);
  const double w = 2 * kPi * freq * t;
  return attack * decay * (std::sin(w) + 0.30 * std::sin(2 * w) + 0.08 * std::sin(3 * w));
}

void put16(QByteArray& b, int v) {
  const qint16 le = qToLittleEndian<qint16>(qint16(v));
  b.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& b, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

QByteArray chimeWav() {
  const int frames = int(kRate * kLength);
  // G5 then C6, the second slightly to the right.
  std::vector<double> left(frames), right(frames);
  double peak = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double a = note(t, 783.99), b = note(t - 0.15, 1046.50);
    const double fade = std::min(1.0, (kLength - t) / 0.05);  // ends on silence
    left[i] = (a + 0.75 * b) * fade;
    right[i] = (0.75 * a + b) * fade;
    peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  }
  // One gain for both channels keeps their balance. The loudest sample lands near 18022, well
  // inside the 16-bit range that put16 narrows to.
  const double gain = 0.55 * 32767 / peak;
  const quint32 dataBytes = quint32(frames) * 4;
  QByteArray wav;
  wav.append("RIFF");
  // The size leaves out the 8 bytes of tag and size field: 26460 frames give 105840 data bytes and
  // 105876 here.
  put32(wav, 36 + dataBytes);
  wav.append("WAVEfmt ");
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 2);
  put32(wav, kRate);
  put32(wav, kRate * 4);
  put16(wav, 4);
  put16(wav, 16);
  wav.append("data");
  put32(wav, dataBytes);
  for (int i = 0; i < frames; ++i) {
    put16(wav, int(std::lround(left[i] * gain)));
    put16(wav, int(std::lround(right[i] * gain)));
  }
  return wav;
}

void writeChime(OutputFolder& out) { out.bytes("Complete.wav", chimeWav()); }

}  // namespace skin
