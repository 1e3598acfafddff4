#pragma once
// What stream analysis (avformat_find_stream_info) learnt about a file, kept
// for the next open of the same, unchanged file: the probe's analysis serves
// the task's input, and a dialog's reopening. Only for demuxers whose
// packets and streams read the same either way; any other file is analysed
// again. Any thread.
#include <cstdint>
#include <string>

#include "engine/av_ptr.h"

namespace engine {

// Keeps what the analysis of `ctx` found; `ctx` was opened from the local
// file `path` and analysed successfully.
void RememberStreamInfo(const AVFormatContext* ctx, const std::string& path);

// Right after avformat_open_input of `path`: when the file is the one
// analysed before (same size, times and inode) and its header shows the
// same streams, gives `ctx` what the analysis found and returns true; the
// caller then skips avformat_find_stream_info.
bool RecallStreamInfo(AVFormatContext* ctx, const std::string& path);

// avformat_find_stream_info for `ctx`, just opened from `path`, unless an
// earlier analysis of the unchanged file can be recalled; what it finds is
// remembered. Its result: 0 or a negative error code.
int FindStreamInfoOnce(AVFormatContext* ctx, const std::string& path);

// How many opens were served from what was learnt (tests, benchmarks).
int64_t StreamInfoRecalls();
// Forgets everything (tests).
void ForgetStreamInfo();

}  // namespace engine
