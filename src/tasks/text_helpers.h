#pragma once
// Text helpers shared by every part that shows times, numbers and sizes.
#include <cstdint>
#include <string>

namespace tasks {

// Microseconds as "HH:MM:SS" (hours may take more than two digits);
// divisions cut toward zero.
std::string ClockText(int64_t us);

// A number as decimal text with a point whatever the locale: shortest
// round-trip form up to 15 significant digits ("1.77777777777778", "25",
// "-1"); after the first character every non-digit becomes ".".
std::string FloatText(double value);

// Estimated output size of `length_us` at the output bit rates (bits per
// second; -1 takes the source's): "12 MB", or "1.2 GB" from 1000 MB on.
std::string OutputSizeEstimate(int64_t length_us, int64_t video_bitrate, int64_t audio_bitrate,
                               int64_t source_video_bitrate, int64_t source_audio_bitrate);

// Rounding to the nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double v);

}  // namespace tasks
