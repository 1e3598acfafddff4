/*
 * Turns times, numbers and sizes into display text, without state.
 */
#include "tasks/text_helpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/number_text.h"

namespace tasks {

std::string ClockText(int64_t us) {
  int64_t s = us / 1000000;
  char buf[64];
  // 3,725,000,000 us is 3725 s and gives "01:02:05".
  std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
  return buf;
}

std::string FloatText(double value) {
  // These return early because the loop below would turn their letters into points.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  std::string s = engine::GeneralText(value, 15);
  // "%.15g" keeps trailing zeros out, but an exponent may show ("1e+20").
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') s[i] = '.';
  return s;
}

// Relies on the default floating-point rounding mode: 2.5 gives 2, 3.5 gives 4.
int64_t RoundHalfEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

std::string OutputSizeEstimate(int64_t length_us, int64_t video_bitrate, int64_t audio_bitrate,
                               int64_t source_video_bitrate, int64_t source_audio_bitrate) {
  double v = double(video_bitrate == -1 ? source_video_bitrate : video_bitrate);
  double a = double(audio_bitrate == -1 ? source_audio_bitrate : audio_bitrate);
  // One minute at 8,000,000 and 128,000 bits per second: 1000 + 16 = 1016 kB/s, 60.96 MB, shown as
  // "61 MB".
  double rate = a / 1000 / 8 + v / 1000 / 8;  // kilobytes per second
  double megabytes = double(length_us) / 1000000 * rate / 1000;
  // One decimal is kept by rounding tenths: 1250 MB is 12.5 tenths, which rounds to the even 12,
  // "1.2 GB".
  if (megabytes >= 1000)
    return engine::FixedText(double(RoundHalfEven(megabytes / 1000 * 10)) / 10, 1) + " GB";
  return std::to_string(RoundHalfEven(megabytes)) + " MB";
}

}  // namespace tasks
