#pragma once
// Which constant-quality encoder a task item's video goes to, and the output
// size that quality typically gives. The argument builder writes the
// encoder's quality options; the settings dialog offers the quality entries
// only where one of these encoders will run. Pure functions, any thread.
#include <cstdint>
#include <string>

#include "tasks/tdvditem.h"

namespace tasks {

enum class QualityEncoder { None, X264, X265, SvtAv1, Vp9 };

// The encoder an encoder name or its short spelling stands for ("h265",
// "libx265", "HEVC"); None for every other encoder.
QualityEncoder QualityEncoderOfName(const std::string& encoder);

// The encoder the argument builder runs for an output extension and the
// item's encoder text ("-1", "Smart Fit" or empty: the container's), after
// the containers that force their codecs. None for audio-only outputs is
// the caller's to decide.
QualityEncoder QualityEncoderFor(const std::string& ext, const std::string& video_encoder);

// The constant rate factor of `quality` for `encoder`; -1 when there is none.
int QualityCrf(QualityEncoder encoder, int quality);

// "about N MB" for an item in constant quality, from the encoder's typical
// bits per pixel at that quality, the output size and rate, the length and
// the audio bit rate; "\u2014" when the picture size or rate is unknown.
std::string QualitySizeEstimate(const TDVDItem& item, int64_t length_us);

// The row's size text: QualitySizeEstimate when the item runs at a quality
// on one of the encoders above, else OutputSizeEstimate with the given rates.
std::string ItemSizeEstimate(const TDVDItem& item, int64_t length_us, int64_t video_bitrate,
                             int64_t audio_bitrate);

}  // namespace tasks
