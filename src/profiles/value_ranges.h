#pragma once
// The values an output profile may hold, wherever it was stored: the
// catalogue refuses a record outside them, a saved user profile falls back
// to "as the source" for the value.
#include <cstdint>
#include <string>

namespace profiles {

// Low..High, up to five special values (as the source, none, ...) and, where 0 or
// less means "as the source", any of those.
struct ValueRange {
  int64_t Low, High;
  int SpecialCount = 0;
  int64_t Special[5] = {};
  bool AnyBelowOne = false;

  constexpr bool Holds(int64_t v) const {
    if ((v >= Low && v <= High) || (AnyBelowOne && v <= 0)) return true;
    for (int i = 0; i < SpecialCount; ++i)
      if (v == Special[i]) return true;
    return false;
  }
  std::string Text() const {
    std::string t = AnyBelowOne ? "0 or less, " : "";
    for (int i = 0; i < SpecialCount; ++i) t += std::to_string(Special[i]) + ", ";
    return t + std::to_string(Low) + " to " + std::to_string(High);
  }
};

// -1 keeps the source's value; 0 for both sides marks an audio-only profile.
inline constexpr ValueRange kSizeRange{16, 8192, 2, {-1, 0}};
inline constexpr ValueRange kVideoBitrateRange{1000, 1000000000, 2, {-1, 0}};
// The catalogue's Video_Bitrate line may also name a quality: -2 to -4.
inline constexpr ValueRange kCatalogueVideoBitrateRange{1000, 1000000000, 5, {-1, 0, -2, -3, -4}};
// Thousandths of a frame per second.
inline constexpr ValueRange kFrameRateRange{1000, 240000, 0, {}, true};
inline constexpr ValueRange kSampleRateRange{8000, 384000, 1, {-1}};
inline constexpr ValueRange kAudioBitrateRange{1000, 10000000, 1, {-1}};
inline constexpr ValueRange kChannelsRange{1, 8, 1, {-1}};
inline constexpr ValueRange kNormRange{0, 2};

}  // namespace profiles
