#pragma once
// The constant-quality choice of a profile or task item: instead of a video
// bit rate, the encoder aims at a picture quality. 0 is no choice (the bit
// rate rules apply). Plain values, any thread.
#include <cstdint>
#include <string>

namespace profiles {

inline constexpr int kQualityNone = 0;
inline constexpr int kQualityHigh = 1;
inline constexpr int kQualityStandard = 2;
inline constexpr int kQualitySmall = 3;

// The entries of the settings dialog's bit rate list, by quality.
inline constexpr const char* kQualityTexts[] = {"", "Quality: high", "Quality: standard", "Quality: small"};
// The words a user profile stores under its optional "Quality" key.
inline constexpr const char* kQualityWords[] = {"", "high", "standard", "small"};

inline bool ValidQuality(int q) { return q >= kQualityHigh && q <= kQualitySmall; }

inline std::string QualityText(int q) { return ValidQuality(q) ? kQualityTexts[q] : ""; }

// The quality a bit rate list entry names, or kQualityNone.
inline int QualityOfText(const std::string& text) {
  for (int q = kQualityHigh; q <= kQualitySmall; ++q)
    if (text == kQualityTexts[q]) return q;
  return kQualityNone;
}

inline int QualityOfWord(const std::string& word) {
  for (int q = kQualityHigh; q <= kQualitySmall; ++q)
    if (word == kQualityWords[q]) return q;
  return kQualityNone;
}

// format.dat has no line for the quality: a catalogue record names it in its
// Video_Bitrate line, -2 high, -3 standard, -4 small, and then keeps the
// source's bit rate (-1) for every other reader of the field.
inline int QualityOfBitrateField(int64_t field) {
  return field <= -2 && field >= -4 ? int(-field - 1) : kQualityNone;
}

}  // namespace profiles
