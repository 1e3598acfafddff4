#pragma once
// Join: concatenates a task's inputs, in order, by stream copy into one file.
// Every part must have the streams of the first part (same kinds and
// codecs, as the merge parts made by one profile have); each part's
// timestamps are shifted by the summed durations of the parts before it.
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
