#pragma once
// The stages of one running task, owned by TranscodeTask::Run.
#include <memory>
#include <vector>

#include "engine/transcode_audio.h"
#include "engine/transcode_demuxer.h"
#include "engine/transcode_output_hook.h"
#include "engine/transcode_subtitle.h"
#include "engine/transcode_task.h"
#include "engine/transcode_video.h"
#include "engine/transcode_video_encoder.h"

namespace engine {

struct TranscodeTask::Pipeline {
  OutputContextPtr oc;
  std::unique_ptr<TranscodeMuxer> mux;
  // The stages between the demuxers and the muxer, each run on a thread.
  std::vector<std::unique_ptr<TranscodeWorker>> stages;
  std::vector<std::vector<DemuxRoute>> routes;  // per input, per stream
  std::vector<std::unique_ptr<TranscodeDemuxer>> demuxers;
  std::vector<int> copied;                               // stream-copied output streams
  std::pair<int, int> cover{-1, -1};                     // input and stream of a cover picture to keep
  std::vector<std::pair<AVStream*, AVMediaType>> kinds;  // each output stream's kind, cover aside
  struct PendingStage {
    StageSetup setup;
    int input, stream;
  };
  std::vector<PendingStage> pending;  // decoded streams, set up before the muxer exists
};

}  // namespace engine
