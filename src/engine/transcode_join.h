#pragma once
// Join: concatenates a task's inputs, in order, into one file. Every part
// must have the streams of the first part (same kinds and codecs, as the
// merge parts made by one profile have). Each part starts with its first
// picture, where the parts before it end; pictures are copied. Audio is
// decoded and encoded once on that timeline unless the options say
// "-c:a copy", which copies its packets as closely as frames allow.
#include <string>
#include <vector>

#include "engine/transcode_context.h"
#include "engine/transcode_input.h"

namespace engine {

// Runs on the calling thread; failures and stops are recorded in `ctx`.
// Writes `temp`; the caller renames or removes it.
void JoinInputs(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs,
                const TParsedOptions& options, const std::string& target, const std::string& temp,
                int64_t total_us);

}  // namespace engine
