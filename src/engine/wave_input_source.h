#pragma once
// The demuxer stand-in that reads a TWaveInputAdapter: one PCM audio stream.
#include <memory>
#include <string>

#include "engine/transcode_input.h"

namespace engine {

// `id` is the adapter's Id(); rate, channels and sample format come from
// the input options (defaults 44100 Hz, 2 channels, s16).
std::unique_ptr<TranscodeInput> OpenWaveInputSource(const std::string& id, const TParsedOptions& options,
                                                    std::string& error);

}  // namespace engine
