#pragma once
// Stream copy: an output stream that takes an input stream's packets as
// they are, for a task's copied streams and for the join.
#include <string>

#include "engine/transcode_input.h"

namespace engine {

// Adds to `oc` a stream with the parameters of `info`: its codec tag is
// dropped where the container would misread it, and a picture keeps its
// frame rate, aspect and display matrix (as the ffmpeg tool's -c copy does).
// Null with `error` set on failure.
AVStream* AddCopiedStream(AVFormatContext* oc, const InputStreamInfo& info, std::string& error);

}  // namespace engine
